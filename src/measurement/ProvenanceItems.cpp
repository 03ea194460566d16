#include "measurement/ProvenanceItems.h"

#include <cctype>

namespace {
constexpr int kLongestKeyWords = 4;

// The length of the key at Text[At] ("Input full scale"), before its ": ";
// 0 when none starts there.
std::size_t KeyLength(const std::string& Text, std::size_t At) {
  if (At >= Text.size() || !std::isupper(static_cast<unsigned char>(Text[At]))) return 0;
  int words = 1;
  for (std::size_t i = At; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == ':')
      return i + 1 < Text.size() && Text[i + 1] == ' ' && Text[i - 1] != ' ' ? i - At : 0;
    if (c == ' ') {
      if (++words > kLongestKeyWords || Text[i - 1] == ' ') return 0;
    } else if (!std::isalpha(static_cast<unsigned char>(c))) {
      return 0;
    }
  }
  return 0;
}
} // namespace

std::vector<TProvenanceItem> ProvenanceItems(const std::string& Comment) {
  std::vector<TProvenanceItem> items;
  std::size_t at = 0;
  while (at < Comment.size()) {
    const std::size_t key = KeyLength(Comment, at);
    const std::size_t start = key > 0 ? at + key + 2 : at;
    // The value runs to the next "; " that a key follows.
    std::size_t end = Comment.find("; ", start);
    while (end != std::string::npos && KeyLength(Comment, end + 2) == 0)
      end = Comment.find("; ", end + 2);
    const std::size_t stop = end == std::string::npos ? Comment.size() : end;
    items.push_back({Comment.substr(at, key), Comment.substr(start, stop - start)});
    at = end == std::string::npos ? Comment.size() : end + 2;
  }
  return items;
}
