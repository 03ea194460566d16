#pragma once
// A room with a closed-form response for the calibration tests: a low shelf
// of -3 dB below 50 Hz and a +6 dB peak at 8 kHz (the audio-EQ cookbook's
// biquads), after a delay and a gain. Its impulse response comes from the recursion,
// its magnitude from the transfer function evaluated at e^jw.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace ShapedRoom {
struct TBiquad {
  double b0, b1, b2, a0, a1, a2;
  std::complex<double> At(double Hz, double Rate) const {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
    return (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1);
  }
};

inline TBiquad Peak(double Hz, double GainDB, double Q, double Rate) {
  const double A = std::pow(10.0, GainDB / 40), w = 2 * std::numbers::pi * Hz / Rate;
  const double alpha = std::sin(w) / (2 * Q), c = std::cos(w);
  return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
}

inline TBiquad LowShelf(double Hz, double GainDB, double Rate) {
  const double A = std::pow(10.0, GainDB / 40), w = 2 * std::numbers::pi * Hz / Rate;
  const double c = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0); // S = 1
  const double r = 2 * std::sqrt(A) * alpha;
  return {A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c),
          A * ((A + 1) - (A - 1) * c - r), (A + 1) + (A - 1) * c + r,
          -2 * ((A - 1) + (A + 1) * c),    (A + 1) + (A - 1) * c - r};
}

struct TRoom {
  double Rate = 48000;
  std::size_t Delay = 100;
  // Broadband, so that a full-scale sweep through the peak does not clip.
  double Gain = 1;
  std::vector<TBiquad> Sections() const {
    return {LowShelf(50, -3, Rate), Peak(8000, 6, 1.0, Rate)};
  }
  double LevelDB(double Hz) const {
    std::complex<double> h = Gain;
    for (const TBiquad& s : Sections())
      h *= s.At(Hz, Rate);
    return 20 * std::log10(std::abs(h));
  }
  std::vector<double> Impulse(std::size_t Length) const {
    std::vector<double> x(Length, 0.0);
    x[Delay] = Gain;
    for (const TBiquad& s : Sections()) {
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (double& v : x) {
        const double y = (s.b0 * v + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2) / s.a0;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
      }
    }
    return x;
  }
  // The room's magnitude as a calibration file: PointsPerOctave points from
  // From to To Hz, after Header.
  std::string CalibrationText(const std::string& Header, double From = 10, double To = 24000,
                              int PointsPerOctave = 48) const {
    std::ostringstream text;
    text.precision(10);
    text << Header;
    for (double hz = From; hz <= To * 1.0001; hz *= std::pow(2.0, 1.0 / PointsPerOctave))
      text << hz << '\t' << LevelDB(hz) << '\n';
    return text.str();
  }
};

// The two sensitivity conventions of calibration-file headers.
inline const char* const kSensFactorHeader = "\"Sens Factor =-1.378dB, SERNO: 7000001\"\n";
inline const char* const kSensitivityHeader = "*1000Hz -38.6\n* a comment line\n\n";
} // namespace ShapedRoom
