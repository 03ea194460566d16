#include "cli/ErrorHints.h"

namespace {
struct THint {
  const char* Contains;
  const char* Hint;
};

const THint kHints[] = {
    {"Wrong IR Size: ",
     "The recording was not longer than the excitation: raise --max-length (0 for no limit) or "
     "choose a shorter --size."},
    {"\"Max. Length\"", "\"Max. Length\" is --max-length here."},
    {"No DATA found!", "The file holds no sample data: check that it is a complete sound file."},
    {"No Format Description!",
     "The file has no format description: check that it is a complete sound file."},
};
} // namespace

namespace {
// The file a message is about: its first quoted name, as the readers'
// messages begin ("\"ir.wav\": No DATA found!"); empty when there is none.
std::string QuotedFileName(const std::string& Message) {
  const std::size_t open = Message.find('"');
  const std::size_t close = open == std::string::npos ? open : Message.find('"', open + 1);
  return close == std::string::npos ? std::string() : Message.substr(open, close - open + 1);
}
} // namespace

std::string HintFor(const std::string& Message) {
  // A message that already says what to do needs no hint.
  if (Message.find("sox or ffmpeg") != std::string::npos) return {};
  for (const THint& hint : kHints)
    if (Message.find(hint.Contains) != std::string::npos) {
      std::string text = hint.Hint;
      const std::string name = QuotedFileName(Message);
      if (!name.empty() && text.rfind("The file ", 0) == 0) text.replace(0, 8, name);
      return text;
    }
  return {};
}
