#include "cli/SplOption.h"

#include <CLI/CLI.hpp>

#include "cli/CliErrors.h"
#include "measurement/RecordedLevels.h"
#include "signal/NumberFormat.h"

void AddSplOptions(CLI::App& Command, TSplOptions& Options) {
  Command.add_flag("--spl", Options.Spl,
                   "levels in dB SPL (re 20 uPa), from the input's full scale recorded by "
                   "measure --input-full-scale; for a full-scale output unless --volts");
  Command
      .add_option("--volts", Options.Volts,
                  "with --spl: for this many volts RMS at the output (needs the output's full "
                  "scale recorded by measure --output-full-scale)")
      ->check(CLI::Range(1e-6, 1000.0));
}

std::optional<TSplLevel> SplLevelOf(const std::string& FileName, const TSplOptions& Options) {
  if (!Options.Spl) {
    if (Options.Volts) throw EUsageError("--volts states the level for --spl: give --spl too.");
    return std::nullopt;
  }
  const TRecordedLevels levels = RecordedLevelsOf(RecordedComment(FileName));
  if (!levels.InputFullScaleDbSpl)
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName +
                            "\" records no input full scale, so its levels cannot be in dB SPL: "
                            "measure with --input-full-scale (calibrate prints it), or leave out "
                            "--spl.");
  if (Options.Volts && !levels.OutputFullScaleVolts)
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName +
                            "\" records no output full scale, so no voltage can be stated: measure "
                            "with --output-full-scale (read with tone and a voltmeter), or leave "
                            "out --volts for the excitation's own level.");
  TSplLevel level;
  level.OffsetDB = SplOffsetDB(levels, Options.Volts);
  const std::string scale =
      "input full scale " + FloatToStrGeneral(*levels.InputFullScaleDbSpl, 7) + " dB SPL";
  level.Note = Options.Volts
                   ? "Level: dB SPL (re 20 uPa) for " + FloatToStrGeneral(*Options.Volts, 7) +
                         " V RMS at the output (" + scale + ", output full scale " +
                         FloatToStrGeneral(*levels.OutputFullScaleVolts, 7) + " V RMS)"
                   : "Level: dB SPL (re 20 uPa) for the excitation's own level, a full-scale "
                     "output (" +
                         scale +
                         (levels.OutputFullScaleVolts
                              ? ", " + FloatToStrGeneral(*levels.OutputFullScaleVolts, 7) + " V RMS"
                              : std::string("; no output full scale recorded")) +
                         ")";
  return level;
}
