#include "measurement/RoundTripLatency.h"

#include <algorithm>
#include <cmath>

#include "asio/AsioHost.h"
#include "measurement/HostRun.h"
#include "signal/DomainChannel.h"
#include "signal/Generators.h"
#include "signal/NumberFormat.h"

namespace {
// Correlation within this many samples of the peak belongs to it (the
// sweep's own main lobe and a short device response).
constexpr int32_t kPeakWidth = 32;
// The peak must stand this far above everything else to count.
constexpr double kMinMarginDecibels = 6.0;
// Below this path gain the return is taken for noise.
constexpr double kMinPeakGain = 1e-3;
} // namespace

TRoundTripLatencyProbe::TRoundTripLatencyProbe(double SampleRate,
                                               const TRoundTripLatencySettings& Settings)
    : FSampleRate(SampleRate),
      FMaxDelay(static_cast<int32_t>(std::ceil(Settings.MaxDelaySeconds * SampleRate))) {
  const int32_t n = std::max(Settings.SweepLength, 64);
  TTimeDomainChannel sweep(nullptr);
  sweep.ChannelData.assign(static_cast<std::size_t>(n), 0.0f);
  // A linear sweep: its flat spectrum gives a correlation peak a few
  // samples wide (a log sweep's weight on low frequencies would smear it
  // over hundreds). From 0.002 to 0.45 of the rate, clear of the band edges
  // where converters and filters roll off; faded in and out so that the
  // abrupt ends do not ring.
  GenerateLinearSweep(sweep, 0, n, 0.002f, 0.45f);
  FSweep = sweep.ChannelData;
  const int32_t fade = n / 16;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t edge = std::min(i, n - 1 - i);
    const double taper = edge < fade ? 0.5 - 0.5 * std::cos(3.141592653589793 * edge / fade) : 1.0;
    FSweep[static_cast<std::size_t>(i)] *= static_cast<float>(Settings.Level * taper);
  }
  FRecording.assign(static_cast<std::size_t>(FMaxDelay + n), 0.0f);
}

void TRoundTripLatencyProbe::BufferSwitch(const TArrayOfSingleArray& InBuffer,
                                          TArrayOfSingleArray& OutBuffer, int32_t InputChannel,
                                          int32_t OutputChannel, int32_t BufferSize) {
  if (BufferSize <= 0) return;
  const auto bs = static_cast<std::size_t>(BufferSize);
  const auto in = static_cast<std::size_t>(InputChannel);
  const auto out = static_cast<std::size_t>(OutputChannel);
  // Every sample of the output is written, silence after the sweep: a host
  // that does not clear its output arrays would otherwise repeat the last
  // buffer.
  if (out < OutBuffer.size() && OutBuffer[out].size() >= bs)
    for (std::size_t j = 0; j < bs; ++j)
      OutBuffer[out][j] = FPosition + j < FSweep.size() ? FSweep[FPosition + j] : 0.0f;
  if (Done()) return;
  if (in < InBuffer.size() && InBuffer[in].size() >= bs) {
    const std::size_t n = std::min(bs, FRecording.size() - FPosition);
    std::copy_n(InBuffer[in].begin(), n,
                FRecording.begin() + static_cast<std::ptrdiff_t>(FPosition));
  }
  FPosition = std::min(FPosition + bs, FRecording.size());
  if (FPosition == FRecording.size()) FDone.store(true, std::memory_order_release);
}

TRoundTripLatency TRoundTripLatencyProbe::Analyse(TFrame Reported) const {
  TRoundTripLatency result;
  result.Reported = Reported;
  // Every lag at which at least half the sweep lies within the recording;
  // past the full overlap the gain is judged on the part that came back.
  const std::size_t n = FSweep.size();
  const std::size_t lags = FRecording.size() - n + n / 2 + 1;
  result.Reach = static_cast<TFrame>(lags - 1);
  result.ReachSeconds = static_cast<double>(result.Reach) / FSampleRate;
  if (!Done()) {
    result.Problem = "The latency measurement did not finish: no buffers came from the device.";
    return result;
  }
  // Energy of the sweep's first k samples, for the partial overlaps.
  std::vector<double> energy(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    energy[i + 1] = energy[i] + static_cast<double>(FSweep[i]) * FSweep[i];
  std::vector<double> correlation(lags, 0.0);
  for (std::size_t lag = 0; lag < lags; ++lag) {
    const std::size_t overlap = std::min(n, FRecording.size() - lag);
    double sum = 0.0;
    for (std::size_t i = 0; i < overlap; ++i)
      sum += static_cast<double>(FSweep[i]) * FRecording[lag + i];
    correlation[lag] = std::fabs(sum);
  }
  const auto peak = std::max_element(correlation.begin(), correlation.end());
  const TFrame lag = peak - correlation.begin();
  double others = 0.0;
  for (std::size_t i = 0; i < correlation.size(); ++i)
    if (std::abs(static_cast<TFrame>(i) - lag) > kPeakWidth)
      others = std::max(others, correlation[i]);
  const double returned = energy[std::min(n, FRecording.size() - static_cast<std::size_t>(lag))];
  result.Measured = lag;
  result.PeakGain = returned > 0.0 ? *peak / returned : 0.0;
  result.PeakMarginDecibels =
      others > 0.0 ? 20.0 * std::log10(*peak / others) : (*peak > 0.0 ? 400.0 : 0.0);
  const std::string reach = "within " + FloatToStrGeneral(result.ReachSeconds, 4) + " s (" +
                            std::to_string(result.Reach) + " samples)";
  if (result.PeakGain < kMinPeakGain)
    result.Problem = "The sweep did not come back " + reach +
                     ": connect the output channel to the input channel (through the device "
                     "under test) and raise the levels; for a longer round trip, look further "
                     "(the latency command's --max-delay).";
  else if (lag > result.Reach - kPeakWidth)
    // The strongest correlation at the edge of the search is the start of
    // a return that the recording cut off.
    result.Problem = "The sweep came back at the very end of the search " + reach +
                     ", so the round trip may be longer: look further (the latency command's "
                     "--max-delay).";
  else if (result.PeakMarginDecibels < kMinMarginDecibels)
    result.Problem = "The sweep came back without a clear delay " + reach +
                     " (noise, or several paths of equal strength): check the connections and "
                     "measure again.";
  result.Found = result.Problem.empty();
  return result;
}

TRoundTripLatency MeasureRoundTripLatency(TASIOHost& Host,
                                          const TRoundTripLatencySettings& Settings) {
  const TFrame reported = TFrame{Host.InputLatency()} + TFrame{Host.OutputLatency()};
  if (!Host.BuffersCreated()) {
    TRoundTripLatency result;
    result.Reported = reported;
    result.Problem = kNoDeviceReady;
    return result;
  }
  TRoundTripLatencyProbe probe(Host.SampleRate(), Settings);
  // The recording itself takes its length in real time; the budget is for
  // a device that stalls beyond that.
  const auto recording = std::chrono::duration<double>(
      static_cast<double>(probe.Recording().size()) / Host.SampleRate());
  const THostRun run = RunPlayerOnHost(
      Host, probe,
      Settings.Budget + std::chrono::duration_cast<std::chrono::milliseconds>(recording));

  TRoundTripLatency result = probe.Analyse(reported);
  result.Xruns = run.Xruns;
  if (!run.Started) {
    result.Found = false;
    result.Problem = kDeviceDidNotStart;
  } else if (!run.Fault.empty()) {
    result.Found = false;
    result.Problem = run.Fault;
  }
  return result;
}
