#include "analysis/StiIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "analysis/OctaveBands.h"
#include "analysis/StiCategory.h"

namespace {
double Intensity(double Db) {
  return std::pow(10.0, Db / 10);
}

// TI of a corrected, limited m: its effective ratio within +-15 dB.
double TransmissionIndex(double M) {
  if (M >= 1) return 1;
  if (M <= 0) return 0;
  const double snr = std::clamp(10 * std::log10(M / (1 - M)), -15.0, 15.0);
  return (snr + 15) / 30;
}

// The factor of each band and its speech-to-noise ratio.
struct TCorrection {
  TStiBandValues Factor{};
  std::array<std::optional<double>, kStiBands> SnrDb{};
};

TCorrection CorrectionOf(const TStiLevels& Levels) {
  TCorrection correction;
  if (Levels.SnrDb && Levels.SpeechDb)
    throw std::invalid_argument("A speech-to-noise ratio and absolute levels exclude each other: "
                                "give band levels of speech and noise, or the ratio alone.");
  if (Levels.NoiseDb && !Levels.SpeechDb)
    throw std::invalid_argument(
        "Noise levels need the speech levels they are compared with: give both.");
  if (Levels.SpeechDb) {
    correction.Factor = LevelFactors(*Levels.SpeechDb, Levels.NoiseDb);
    if (Levels.NoiseDb)
      for (int32_t k = 0; k < kStiBands; ++k)
        correction.SnrDb[k] = (*Levels.SpeechDb)[k] - (*Levels.NoiseDb)[k];
    return correction;
  }
  const double snr = Levels.SnrDb.value_or(INFINITY);
  correction.Factor.fill(1 / (1 + std::pow(10.0, -snr / 10)));
  if (Levels.SnrDb) correction.SnrDb.fill(snr);
  return correction;
}
} // namespace

double MaskingSlopeDb(double LevelDb) {
  if (LevelDb < 63) return 0.5 * LevelDb - 65;
  if (LevelDb < 67) return 1.8 * LevelDb - 146.9;
  if (LevelDb < 100) return 0.5 * LevelDb - 59.8;
  return -10;
}

TStiBandValues LevelFactors(const TStiBandValues& SpeechDb,
                            const std::optional<TStiBandValues>& NoiseDb) {
  TStiBandValues factor{};
  double below = 0; // the total intensity of the band below, speech and noise
  for (int32_t k = 0; k < kStiBands; ++k) {
    const double speech = Intensity(SpeechDb[k]);
    const double noise = NoiseDb ? Intensity((*NoiseDb)[k]) : 0;
    const double masking = k == 0 ? 0 : below * Intensity(MaskingSlopeDb(10 * std::log10(below)));
    const double threshold = Intensity(kStiReceptionThresholdDb[k]);
    factor[k] = speech / (speech + noise + masking + threshold);
    below = speech + noise;
  }
  return factor;
}

double StiFromMti(const TStiBandValues& Mti) {
  double sti = 0;
  for (int32_t k = 0; k < kStiBands; ++k)
    sti += kStiAlpha[k] * Mti[k];
  for (int32_t k = 0; k + 1 < kStiBands; ++k)
    sti -= kStiBeta[k] * std::sqrt(Mti[k] * Mti[k + 1]);
  return std::min(sti, 1.0);
}

TStiFigures StiFromModulation(const TStiMatrix& Measured, const TStiLevels& Levels) {
  TBandModulations measured, hz;
  for (int32_t k = 0; k < kStiBands; ++k) {
    measured[k].assign(Measured[k].begin(), Measured[k].end());
    hz[k].assign(kStiModulationHz.begin(), kStiModulationHz.end());
  }
  return StiFromBandModulations(measured, hz, Levels);
}

TStiFigures StiFromBandModulations(const TBandModulations& Measured, const TBandModulations& Hz,
                                   const TStiLevels& Levels) {
  const TCorrection correction = CorrectionOf(Levels);
  TStiFigures figures;
  figures.LevelCorrections = Levels.LevelCorrections();
  TStiBandValues mti{};
  double largest = 0, largestHz = 0;
  int32_t largestBand = 0;
  for (int32_t k = 0; k < kStiBands; ++k) {
    const TOctaveBand octave = FractionalOctaveBand(1, kStiBandIndices[k]);
    TStiBand band;
    band.CenterHz = octave.CenterHz;
    band.Label = octave.Label;
    band.SnrDb = correction.SnrDb[k];
    double sum = 0;
    for (std::size_t f = 0; f < Measured[k].size(); ++f) {
      const double m = Measured[k][f] * correction.Factor[k];
      if (m > largest) {
        largest = m;
        largestHz = Hz[k][f];
        largestBand = k;
      }
      band.Mtf.push_back(std::min(m, 1.0));
      sum += TransmissionIndex(band.Mtf.back());
    }
    mti[k] = band.Mti = Measured[k].empty() ? 0 : sum / static_cast<double>(Measured[k].size());
    figures.Bands.push_back(band);
  }
  if (largest > 1.3) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "the measurement is invalid: a modulation transfer of %.2f (above 1.3, in the %s "
                  "band at %.3g Hz) is no room's; the response holds an artefact (an echo of the "
                  "excitation, a click): measure again",
                  largest, figures.Bands[largestBand].Label.c_str(), largestHz);
    figures.Warnings.push_back(text);
  }
  figures.Sti = StiFromMti(mti);
  figures.Category = StiCategory(figures.Sti);
  return figures;
}
