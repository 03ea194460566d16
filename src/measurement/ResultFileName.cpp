#include "measurement/ResultFileName.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "audiofile/AtomicFile.h"

namespace {
std::string Numbered(const std::string& Text, std::size_t Mark, uint64_t N) {
  std::string candidate = Text;
  candidate.replace(Mark, 1, std::to_string(N));
  return candidate;
}
} // namespace

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) return Text;
  for (uint64_t n = 1;; ++n) {
    std::string candidate = Numbered(Text, mark, n);
    if (!Exists(candidate)) return candidate;
  }
}

std::string ResolveResultFileName(const std::string& Text) {
  return ResolveResultFileName(Text, [](const std::string& Name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Name, error)) ||
           TNameLock::Held(ResultClaimFileName(Name));
  });
}

std::string ResultClaimFileName(const std::string& FileName) {
  return LockFileName(FileName, "claim");
}

TResultNameReservation::TResultNameReservation(const std::string& Text) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) {
    FFileName = Text;
    return;
  }
  // Starting at the first free number as the window counts, then past
  // whatever another program claimed in between.
  uint64_t n = 1;
  const std::string first = ResolveResultFileName(Text);
  while (Numbered(Text, mark, n) != first)
    ++n;
  const auto exists = [](const std::string& Name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Name, error));
  };
  for (;; ++n) {
    const std::string candidate = Numbered(Text, mark, n);
    if (exists(candidate)) continue;
    std::optional<TNameLock> claim;
    try {
      claim = TNameLock::Try(ResultClaimFileName(candidate));
    } catch (const std::system_error& error) {
      throw std::runtime_error("Cannot claim the result name \"" + candidate +
                               "\": " + FileCreationProblem(candidate, error.code().value()));
    }
    // A claim's holder may have saved and let go just before.
    if (!claim || exists(candidate)) continue;
    FFileName = candidate;
    FClaim = std::move(claim);
    return;
  }
}

TResultNameReservation::~TResultNameReservation() = default;

std::string OutputResultName(const std::string& Name, int32_t Output) {
  const std::string extension = std::filesystem::path(Name).extension().string();
  return Name.substr(0, Name.size() - extension.size()) + "-o" + std::to_string(Output) + extension;
}

TOutputNamesReservation::TOutputNamesReservation(const std::string& Text,
                                                 const std::vector<int32_t>& Outputs) {
  std::vector<std::string> patterns;
  for (int32_t output : Outputs)
    patterns.push_back(OutputResultName(Text, output));
  if (patterns.empty() || Text.find('?') == std::string::npos) {
    FNames = patterns;
    return;
  }
  // Numbers passed over stay claimed until one fits, so that each try gets
  // a new one.
  std::vector<std::unique_ptr<TResultNameReservation>> passed;
  for (int tries = 0; tries < 1000; ++tries) {
    auto claim = std::make_unique<TResultNameReservation>(patterns.front());
    const std::string& first = claim->FileName();
    const std::size_t at = patterns.front().find('?');
    const std::string number = first.substr(at, first.size() - (patterns.front().size() - 1));
    FNames.clear();
    bool free = true;
    for (const std::string& pattern : patterns) {
      const std::size_t q = pattern.find('?');
      FNames.push_back(pattern.substr(0, q) + number + pattern.substr(q + 1));
      if (FNames.size() > 1)
        free = free && !std::filesystem::exists(FNames.back()) &&
               !TNameLock::Held(ResultClaimFileName(FNames.back()));
    }
    if (free) {
      FClaim = std::move(claim);
      return;
    }
    passed.push_back(std::move(claim));
  }
  throw std::runtime_error("No number behind \"?\" in \"" + Text +
                           "\" is free for every output's result: choose another name.");
}
