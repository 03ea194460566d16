#include "measurement/ResultFileName.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) return Text;
  for (uint64_t n = 1;; ++n) {
    std::string candidate = Text;
    candidate.replace(mark, 1, std::to_string(n));
    if (!Exists(candidate)) return candidate;
  }
}

std::string ResolveResultFileName(const std::string& Text) {
  return ResolveResultFileName(Text, [](const std::string& Name) {
    std::error_code error;
    return std::filesystem::exists(Name, error);
  });
}
