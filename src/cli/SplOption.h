#pragma once
// --spl [--volts V]: a response listed in dB SPL from the levels its
// file's record holds (measurement/RecordedLevels.h). Main thread.
#include <optional>
#include <string>

namespace CLI {
class App;
}

struct TSplOptions {
  bool Spl = false;
  std::optional<double> Volts;
};

void AddSplOptions(CLI::App& Command, TSplOptions& Options);

struct TSplLevel {
  double OffsetDB = 0; // from the file's response to dB SPL
  std::string Note;    // what the levels are, for the listing's header
};

// None without --spl. Throws EUsageError for --volts without --spl, and
// ECommandError when FileName's record lacks the full scale needed.
std::optional<TSplLevel> SplLevelOf(const std::string& FileName, const TSplOptions& Options);
