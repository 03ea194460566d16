// The band filters against the class 1 mask of IEC 61260-1 (their gain
// measured from the impulse response by a naive DFT in double precision),
// against scipy's Butterworth design, and on white noise, whose band
// energies must add up to the broadband energy.
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "analysis/BandFilter.h"
#include "support/PythonScript.h"

namespace {
// The mask as the standard tabulates it: gain re the mid-band gain at
// f_m * G^(x/b). At the band edge (x = 1/2) the inside and outside limits
// both hold.
struct TLimit {
  double X, UpperDb, LowerDb;
};
constexpr double kNone = -1e9;
constexpr TLimit kClassOne[] = {
    {0, 0.4, -0.4},    {0.125, 0.4, -0.5}, {0.25, 0.4, -0.7}, {0.375, 0.4, -1.4}, {0.5, -1.2, -5.3},
    {1, -16.6, kNone}, {2, -40.5, kNone},  {3, -60, kNone},   {4, -70, kNone},
};

// The impulse response g[k] of the filter (run reversed on an impulse at the
// end), for two ring times: 120 dB down, far below the mask's -70 dB.
std::vector<double> ImpulseResponse(const TBandFilter& Filter) {
  const auto length = static_cast<std::size_t>(2 * Filter.RingTimeS() * Filter.Rate()) + 64;
  std::vector<float> impulse(length, 0.0f);
  impulse.back() = 1;
  std::vector<double> out(length);
  Filter.FilterReversed(impulse, out);
  return {out.rbegin(), out.rend()};
}

// |sum g[k] e^(-i 2 pi f k / rate)|, the rotation advanced in double precision.
double MeasuredGain(const std::vector<double>& G, double Hz, double Rate) {
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
  std::complex<double> rotation = 1, sum = 0;
  for (std::size_t k = 0; k < G.size(); ++k) {
    sum += G[k] * rotation;
    rotation *= step;
    if (k % 4096 == 4095) rotation /= std::abs(rotation);
  }
  return std::abs(sum);
}

double Db(double Ratio) {
  return 20 * std::log10(Ratio);
}
} // namespace

// Every band at every usual rate, at the breakpoints and densely through the
// stop bands (where the limit between two breakpoints is the outer one's
// neighbour towards the band, the looser) up to Nyquist.
TEST(BandFilter, MeetsTheClassOneMask) {
  for (const double rate : {44100.0, 48000.0, 96000.0, 32000.0, 192000.0})
    for (const TBandSet set : {TBandSet::bsOctave, TBandSet::bsThirdOctave})
      for (const TOctaveBand& band : NominalBands(set)) {
        const std::optional<TBandFilter> filter = TBandFilter::Design(band, rate);
        if (!filter) {
          // Only a band reaching (nearly) to Nyquist may lack a filter.
          EXPECT_GT(band.UpperHz, 0.45 * rate) << band.Label << " at " << rate;
          continue;
        }
        const std::vector<double> g = ImpulseResponse(*filter);
        const double reference = MeasuredGain(g, band.CenterHz, rate);
        const auto gainAt = [&](double X) {
          return Db(
              MeasuredGain(g, band.CenterHz * std::pow(OctaveRatio(), X / band.Fraction), rate) /
              reference);
        };
        const auto below = [&](double X) {
          return band.CenterHz * std::pow(OctaveRatio(), X / band.Fraction) < rate / 2;
        };
        std::ostringstream where;
        where << band.Label << " (1/" << band.Fraction << " octave) at " << rate << " Hz, order "
              << filter->Order();
        for (const TLimit& limit : kClassOne)
          for (const double side : {-1.0, 1.0}) {
            if (!below(side * limit.X)) continue;
            const double db = gainAt(side * limit.X);
            EXPECT_LE(db, limit.UpperDb) << where.str() << ", x = " << side * limit.X;
            EXPECT_GE(db, limit.LowerDb) << where.str() << ", x = " << side * limit.X;
          }
        for (double x = 1; x <= 6; x += 0.25)
          for (const double side : {-1.0, 1.0}) {
            if (!below(side * x)) continue;
            const double upper = x < 2 ? -16.6 : x < 3 ? -40.5 : x < 4 ? -60 : -70;
            EXPECT_LE(gainAt(side * x), upper) << where.str() << ", x = " << side * x;
          }
      }
}

// The designs are the Butterworth band-passes scipy makes (bilinear, edges
// prewarped), order for order: mid-range bands, the lowest band at a high
// rate, and bands near Nyquist where the order goes up or the real
// prototype pole splits into two real poles.
TEST(BandFilter, MatchesScipyButterworth) {
  struct TCase {
    int32_t Fraction, Index;
    double Rate;
    int32_t Order;
  };
  const TCase cases[] = {
      {1, 0, 48000, 3},  {3, 0, 48000, 4}, {3, -16, 96000, 4}, {1, -5, 44100, 3},
      {3, 13, 48000, 6}, {1, 4, 48000, 4}, {1, 4, 48000, 3},   {3, 12, 44100, 5},
  };
  std::string script =
      "import sys\nfrom scipy import signal\nimport numpy as np\n"
      "for line in sys.argv[1:]:\n"
      "    lo, hi, rate, order, *freqs = map(float, line.split(','))\n"
      "    sos = signal.butter(int(order), [lo, hi], 'bandpass', fs=rate, output='sos')\n"
      "    _, h = signal.sosfreqz(sos, worN=np.array(freqs), fs=rate)\n"
      "    print(' '.join('%.12g' % abs(v) for v in h))\n";
  std::vector<std::string> arguments;
  std::vector<std::vector<double>> frequencies;
  for (const TCase& c : cases) {
    const TOctaveBand band = FractionalOctaveBand(c.Fraction, c.Index);
    std::ostringstream line;
    line.precision(17);
    line << band.LowerHz << ',' << band.UpperHz << ',' << c.Rate << ',' << c.Order;
    std::vector<double> hz;
    for (double x = -4; x <= 4; x += 0.25) {
      const double f = band.CenterHz * std::pow(OctaveRatio(), x / c.Fraction);
      if (f < c.Rate / 2) {
        hz.push_back(f);
        line << ',' << f;
      }
    }
    frequencies.push_back(hz);
    arguments.push_back(line.str());
  }
  const std::optional<std::string> out = RunPythonScript(script, arguments);
  ASSERT_TRUE(out) << "python3 with scipy is needed: scripts/install-deps installs python3-scipy";
  std::istringstream lines(*out);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    const TBandFilter filter(FractionalOctaveBand(c.Fraction, c.Index), c.Rate, c.Order);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream values(line);
    for (const double hz : frequencies[i]) {
      double expected = 0;
      values >> expected;
      const double ours = std::abs(filter.Response(hz));
      EXPECT_NEAR(ours / expected, 1, 1e-6) << FractionalOctaveBand(c.Fraction, c.Index).Label
                                            << " at " << c.Rate << " Hz, " << hz << " Hz";
    }
  }
}

// White noise split into the bands of a set: their energies add up to the
// noise's energy between the lowest band's lower edge and the highest's
// upper edge, a share (f_hi - f_lo) / (rate / 2) of the whole.
TEST(BandFilter, WhiteNoiseEnergiesAddUp) {
  for (const double rate : {44100.0, 48000.0, 96000.0}) {
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0, 1);
    std::vector<float> noise(static_cast<std::size_t>(2 * rate));
    double total = 0;
    for (float& x : noise) {
      x = gauss(random);
      total += static_cast<double>(x) * x;
    }
    for (const TBandSet set : {TBandSet::bsOctave, TBandSet::bsThirdOctave}) {
      double sum = 0, lowest = rate, highest = 0;
      std::vector<double> band(noise.size());
      for (const TOctaveBand& b : NominalBands(set)) {
        const std::optional<TBandFilter> filter = TBandFilter::Design(b, rate);
        if (!filter) continue;
        filter->FilterReversed(noise, band);
        for (const double y : band)
          sum += y * y;
        lowest = std::min(lowest, b.LowerHz);
        highest = std::max(highest, b.UpperHz);
      }
      const double expected = total * (highest - lowest) / (rate / 2);
      EXPECT_NEAR(10 * std::log10(sum / expected), 0, 0.5)
          << (set == TBandSet::bsOctave ? "octaves" : "third octaves") << " at " << rate;
    }
  }
}

// The ring time is the slowest pole's: the measured impulse response falls
// by 60 dB over it, late in its decay.
TEST(BandFilter, RingTimeIsTheImpulseResponsesDecay) {
  for (const TOctaveBand& band : {FractionalOctaveBand(3, -10), FractionalOctaveBand(1, 0)}) {
    const TBandFilter filter = *TBandFilter::Design(band, 48000);
    const std::vector<double> g = ImpulseResponse(filter);
    // Energy over a period-long window around two late times, a ring time apart.
    const auto level = [&](double Seconds) {
      const auto at = static_cast<std::size_t>(Seconds * 48000);
      const auto width = static_cast<std::size_t>(48000 / band.CenterHz);
      double e = 0;
      for (std::size_t k = at; k < at + width; ++k)
        e += g[k] * g[k];
      return 10 * std::log10(e);
    };
    const double ring = filter.RingTimeS();
    EXPECT_NEAR(level(0.8 * ring) - level(1.8 * ring), 60, 1.5) << band.Label;
  }
}
