#include "cli/StiNoise.h"

#include <stdexcept>

#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "measurement/RecordedLevels.h"
#include "measurement/RecordedNoiseFloor.h"
#include "signal/NumberFormat.h"

const char* StiNoiseSourceName(TStiNoiseSource Source) {
  switch (Source) {
  case TStiNoiseSource::nsLevels:
    return "noise-levels";
  case TStiNoiseSource::nsFile:
    return "noise-file";
  case TStiNoiseSource::nsNoiseFloor:
    return "noise-floor";
  case TStiNoiseSource::nsSnr:
    return "snr";
  case TStiNoiseSource::nsNone:
    break;
  }
  return "none";
}

std::optional<TStiLevels> RecordedNoiseStiLevels(const std::string& File, std::string& Why) {
  const std::optional<TStiBandValues> noise = RecordedNoiseBands(File, Why);
  if (!noise) return std::nullopt;
  TStiLevels levels;
  levels.SpeechDb = SpeechBandLevels(kDefaultSpeechDbA);
  levels.NoiseDb = noise;
  return levels;
}

TNoiseFileLevels NoiseFileLevels(const std::string& FileName,
                                 std::optional<double> InputFullScaleDb) {
  TRecordedLevels recorded = RecordedLevelsOf(RecordedComment(FileName));
  const bool fromRecord = !InputFullScaleDb;
  if (InputFullScaleDb) recorded.InputFullScaleDbSpl = InputFullScaleDb;
  if (!recorded.InputFullScaleDbSpl)
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "--noise \"" + FileName +
                            "\" is not calibrated: its record holds no input full scale, so its "
                            "levels are not dB SPL. Record it with measure --input-full-scale, or "
                            "give the input's full scale with --input-full-scale DB (calibrate "
                            "prints it).");
  const TChannelSamples noise = ReadChannel(FileName, 0);
  TNoiseLevels levels;
  try {
    levels = NoiseLevelsOf(noise.Samples, noise.Rate, SplOffsetDB(recorded, std::nullopt));
  } catch (const std::invalid_argument& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "--noise \"" + FileName + "\": " + error.what() +
                            " Record the background noise with the input that measured.");
  }
  const std::optional<TStiBandValues> bands = StiBandsOf(levels);
  if (!bands)
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "--noise \"" + FileName + "\" has " + FloatToStrGeneral(noise.Rate, 10) +
                            " Hz, too low for the 8 kHz band: record the noise at 44.1 or 48 kHz.");
  return {*bands, "its octave Leq, input full scale " +
                      FloatToStrGeneral(*recorded.InputFullScaleDbSpl, 7) + " dB SPL" +
                      (fromRecord ? " (its record)" : "")};
}
