#include "analysis/BandFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "analysis/ClassOneMask.h"

namespace {
using TComplex = std::complex<double>;

// Denominator 1 + A1 z^-1 + A2 z^-2 of a section with poles q and conj(q).
TBiquad ConjugatePoles(TComplex Pole) {
  TBiquad section;
  section.A1 = -2 * Pole.real();
  section.A2 = std::norm(Pole);
  return section;
}

// Denominator of a section with two real poles.
TBiquad RealPoles(double First, double Second) {
  TBiquad section;
  section.A1 = -(First + Second);
  section.A2 = First * Second;
  return section;
}

// Bilinear transform s = (z - 1) / (z + 1), frequencies prewarped.
TComplex ToDigital(TComplex S) {
  return (1.0 + S) / (1.0 - S);
}

// The denominators of the Butterworth band-pass of prototype order Order
// between the prewarped edges W1 < W2: each prototype pole p gives the two
// band-pass poles of s^2 - p B s + W1 W2 = 0 (B = W2 - W1). A complex pole
// and its conjugate give two sections; the real pole of an odd order gives
// one, with a conjugate pair or (for a band wider than twice its centre,
// close to Nyquist) two real poles.
std::vector<TBiquad> BandPassDenominators(double W1, double W2, int32_t Order) {
  const double bandwidth = W2 - W1, centre2 = W1 * W2;
  std::vector<TBiquad> sections;
  for (int32_t k = 0; k < Order / 2; ++k) {
    const TComplex p = std::polar(1.0, std::numbers::pi * (2 * k + Order + 1) / (2 * Order));
    const TComplex root = std::sqrt(p * p * bandwidth * bandwidth - 4 * centre2);
    sections.push_back(ConjugatePoles(ToDigital((p * bandwidth + root) / 2.0)));
    sections.push_back(ConjugatePoles(ToDigital((p * bandwidth - root) / 2.0)));
  }
  if (Order % 2 == 1) {
    const double discriminant = bandwidth * bandwidth - 4 * centre2;
    if (discriminant < 0) {
      sections.push_back(
          ConjugatePoles(ToDigital(TComplex(-bandwidth, std::sqrt(-discriminant)) / 2.0)));
    } else {
      const double root = std::sqrt(discriminant);
      sections.push_back(RealPoles(ToDigital((-bandwidth + root) / 2).real(),
                                   ToDigital((-bandwidth - root) / 2).real()));
    }
  }
  return sections;
}

TComplex SectionResponse(const TBiquad& Section, TComplex InverseZ) {
  return (Section.B0 + InverseZ * (Section.B1 + InverseZ * Section.B2)) /
         (1.0 + InverseZ * (Section.A1 + InverseZ * Section.A2));
}

TComplex CascadeResponse(const std::vector<TBiquad>& Sections, double Hz, double Rate) {
  const TComplex inverseZ = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
  TComplex gain = 1;
  for (const TBiquad& section : Sections)
    gain *= SectionResponse(section, inverseZ);
  return gain;
}

// Largest pole radius of a section: the roots of z^2 + A1 z + A2.
double PoleRadius(const TBiquad& Section) {
  const TComplex root = std::sqrt(TComplex(Section.A1 * Section.A1 - 4 * Section.A2));
  return std::max(std::abs((-Section.A1 + root) / 2.0), std::abs((-Section.A1 - root) / 2.0));
}

// The cascade from the last sample to the first, transposed direct form II,
// with the section count fixed so the state stays in registers.
template <std::size_t N>
void RunReversed(const std::vector<TBiquad>& Sections, std::span<const float> In,
                 std::span<double> Out) {
  std::array<TBiquad, N> c;
  std::copy_n(Sections.begin(), N, c.begin());
  std::array<double, N> s1{}, s2{};
  for (std::size_t n = In.size(); n-- > 0;) {
    double v = In[n];
#pragma GCC unroll 12
    for (std::size_t k = 0; k < N; ++k) {
      const double y = c[k].B0 * v + s1[k];
      s1[k] = c[k].B1 * v - c[k].A1 * y + s2[k];
      s2[k] = c[k].B2 * v - c[k].A2 * y;
      v = y;
    }
    Out[n] = v;
  }
}

template <std::size_t... Counts>
void RunReversedWith(std::index_sequence<Counts...>, const std::vector<TBiquad>& Sections,
                     std::span<const float> In, std::span<double> Out) {
  ((Sections.size() == Counts + 1 ? RunReversed<Counts + 1>(Sections, In, Out) : void()), ...);
}
} // namespace

std::optional<TBandFilter> TBandFilter::Design(const TOctaveBand& Band, double Rate) {
  if (Band.Broadband() || !(Band.UpperHz < Rate / 2)) return std::nullopt;
  for (int32_t order = 3; order <= kMaxBandFilterOrder; ++order) {
    TBandFilter filter(Band, Rate, order);
    if (MeetsClassOneMask(Band, Rate, [&](double Hz) { return filter.Response(Hz); }))
      return filter;
  }
  return std::nullopt;
}

TBandFilter::TBandFilter(const TOctaveBand& Band, double Rate, int32_t Order) : FRate(Rate) {
  if (Order < 1 || Order > kMaxBandFilterOrder || !(Band.LowerHz > 0) || !(Band.UpperHz < Rate / 2))
    throw std::invalid_argument("A band filter needs an order of 1 to 12 and edges between 0 Hz "
                                "and half the sample rate.");
  const double w1 = std::tan(std::numbers::pi * Band.LowerHz / Rate);
  const double w2 = std::tan(std::numbers::pi * Band.UpperHz / Rate);
  FSections = BandPassDenominators(w1, w2, Order);
  // Zeros at z = 1 and z = -1 in every section; unit gain where the analog
  // prototype has it, at the geometric centre of the prewarped edges.
  for (TBiquad& section : FSections) {
    section.B0 = 1;
    section.B2 = -1;
  }
  const double centreHz = std::atan(std::sqrt(w1 * w2)) * Rate / std::numbers::pi;
  const double scale = std::pow(1 / std::abs(CascadeResponse(FSections, centreHz, Rate)),
                                1.0 / static_cast<double>(FSections.size()));
  for (TBiquad& section : FSections) {
    section.B0 *= scale;
    section.B2 *= scale;
  }
}

std::complex<double> TBandFilter::Response(double Hz) const {
  return CascadeResponse(FSections, Hz, FRate);
}

void TBandFilter::FilterReversed(std::span<const float> In, std::span<double> Out) const {
  RunReversedWith(std::make_index_sequence<kMaxBandFilterOrder>(), FSections, In,
                  Out.first(In.size()));
}

double TBandFilter::RingTimeS() const {
  double radius = 0;
  for (const TBiquad& section : FSections)
    radius = std::max(radius, PoleRadius(section));
  // The energy falls by -20 lg(radius) dB a sample.
  return 3 / -std::log10(radius) / FRate;
}

TFilterEnergy TBandFilter::ImpulseEnergy() const {
  // Three ring times take the response 180 dB down: nothing left to count.
  const auto length = static_cast<std::size_t>(std::ceil(3 * RingTimeS() * FRate)) + 16;
  std::vector<float> impulse(length, 0.0f);
  std::vector<double> response(length);
  impulse.back() = 1; // reversed: the response runs from the end towards 0
  FilterReversed(impulse, response);
  double energy = 0, moment = 0;
  for (std::size_t k = 0; k < length; ++k) {
    const double e = response[length - 1 - k] * response[length - 1 - k];
    energy += e;
    moment += static_cast<double>(k) * e;
  }
  double sum = 0;
  std::size_t span = 0;
  while (span < length && sum < 0.99 * energy) {
    const double g = response[length - 1 - span];
    sum += g * g;
    ++span;
  }
  return {moment / energy / FRate, static_cast<double>(span) / FRate};
}
