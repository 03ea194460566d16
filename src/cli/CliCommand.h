#pragma once
// The command table: each command declares its options on its own CLI11
// subcommand and returns what runs it once the arguments are parsed. A new
// command (the real-audio backends' "latency", say) is one more entry in
// CliCommands().
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// Runs a parsed command; throws EUsageError, ECommandError or the core's own
// errors. Main thread.
using TCommandRun = std::function<void()>;

struct TCliCommand {
  std::string Name;
  std::string Description;
  std::function<TCommandRun(CLI::App& Command)> Declare;
};

TCliCommand DriversCommand();
TCliCommand MeasureCommand();
TCliCommand InfoCommand();
TCliCommand ConvertCommand();
TCliCommand LatencyCommand();
TCliCommand ResponseCommand();
TCliCommand DistortionCommand();
TCliCommand AnalyzeCommand();
TCliCommand PlotCommand();
TCliCommand CalibrateCommand();
TCliCommand ToneCommand();
TCliCommand WaterfallCommand();
TCliCommand SpectrogramCommand();
TCliCommand StiCommand();
TCliCommand ReportCommand();

const std::vector<TCliCommand>& CliCommands();
