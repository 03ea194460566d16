#pragma once
// From the measured modulation transfer of the seven bands to the STI
// (IEC 60268-16:2020): the noise correction, or with absolute levels the
// masking by the band below and the reception threshold (which hold the
// noise too: applied once), the check that no m exceeds 1.3, the limit to
// 1, TI, MTI per band, STI with the male weights, and its category.
// Pure arithmetic, any thread.
#include <optional>
#include <string>
#include <vector>

#include "analysis/StiConstants.h"
#include "analysis/StiLevels.h"

struct TStiBand {
  double CenterHz = 0;
  std::string Label;
  std::vector<double>
      Mtf; // corrected and limited to 1: the m behind the TI, per modulation frequency
  double Mti = 0;
  std::optional<double> SnrDb; // speech to noise; none without noise
};

struct TStiFigures {
  std::vector<TStiBand> Bands; // 125 Hz ... 8 kHz
  double Sti = 0;
  std::string Category;
  bool LevelCorrections = false;
  std::vector<std::string> Warnings;
};

// m' = m * Is / (Is + In + Iam + Irt) with Iam the masking of the band
// below: the factor per band for absolute speech and noise levels
// (NoiseDb empty: no noise). Band 0 has no masking.
TStiBandValues LevelFactors(const TStiBandValues& SpeechDb,
                            const std::optional<TStiBandValues>& NoiseDb);

// The masking level re the total level L of the band below, dB.
double MaskingSlopeDb(double LevelDb);

// The figures of Measured, the uncorrected m of each band and modulation
// frequency. Throws std::invalid_argument for noise levels without speech
// levels, or a ratio together with levels.
TStiFigures StiFromModulation(const TStiMatrix& Measured, const TStiLevels& Levels);

// The same for any modulation frequencies per band (STIPA's two): Hz[k]
// holds band k's frequencies, Measured[k] its m at each.
using TBandModulations = std::array<std::vector<double>, kStiBands>;
TStiFigures StiFromBandModulations(const TBandModulations& Measured, const TBandModulations& Hz,
                                   const TStiLevels& Levels);

// STI of the bands' MTI: the weighted sum, limited to 1.
double StiFromMti(const TStiBandValues& Mti);
