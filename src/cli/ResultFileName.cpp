#include "cli/ResultFileName.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

std::string ResolveResultFileName(const std::string& Text) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) return Text;
  for (uint64_t n = 1;; ++n) {
    std::string candidate = Text;
    candidate.replace(mark, 1, std::to_string(n));
    std::error_code error;
    // A dangling link counts as taken: writing through it would create its target.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
      return candidate;
  }
}
