#include "cli/CliCommand.h"

const std::vector<TCliCommand>& CliCommands() {
  static const std::vector<TCliCommand> commands{
      DriversCommand(),   MeasureCommand(),   InfoCommand(),        ConvertCommand(),
      LatencyCommand(),   ResponseCommand(),  DistortionCommand(),  AnalyzeCommand(),
      StiCommand(),       WaterfallCommand(), SpectrogramCommand(), PlotCommand(),
      CalibrateCommand(), ToneCommand(),      ReportCommand()};
  return commands;
}
