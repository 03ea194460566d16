// "measure" of band-limited rooms (a woofer, a mid-range, a tweeter, made by
// sox's filters) at every sweep size: a device that does not pass the
// sweep's last octaves ends the take with the excitation, and its response
// must still be all of the room. The oracle is FFTW's spectrum of the sox
// file and of the result, both averaged in power over 1/12-octave bands.
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "measurement/AccuracyHarness.h"

namespace {
struct TRoom {
  const char* Name;
  const char* Filters; // sox effects after the unit impulse
  double From, To;     // the band compared, Hz
};
// The woofer is the example of the fault; the others cut the sweep's first
// octaves, or both ends.
const TRoom kRooms[] = {
    {"woofer", "lowpass 300 lowpass 300 highpass 40", 40, 1000},
    {"mid-range", "highpass 400 highpass 400 lowpass 3000 lowpass 3000", 400, 3000},
    {"tweeter", "highpass 3000 highpass 3000", 3000, 16000},
};

// 1/12-octave levels in dB of Samples' spectrum on N points, at the centres
// From * 2^(k/12) up to To: the mean power of the bins within each band.
std::vector<double> TwelfthOctaves(const std::vector<float>& Samples, std::size_t N, double Rate,
                                   double From, double To) {
  std::vector<double> time(N, 0.0);
  std::copy_n(Samples.begin(), std::min(Samples.size(), N), time.begin());
  std::vector<std::complex<double>> bins(N / 2 + 1);
  fftw_plan plan =
      fftw_plan_dft_r2c_1d(static_cast<int>(N), time.data(),
                           reinterpret_cast<fftw_complex*>(bins.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> levels;
  for (double f = From; f <= To * 1.0001; f *= std::pow(2.0, 1.0 / 12)) {
    const auto lo = static_cast<std::size_t>(std::ceil(f * std::pow(2.0, -1.0 / 24) * N / Rate));
    const auto hi = static_cast<std::size_t>(std::floor(f * std::pow(2.0, 1.0 / 24) * N / Rate));
    double power = 0;
    for (std::size_t k = lo; k <= hi; ++k)
      power += std::norm(bins[k]);
    levels.push_back(10 * std::log10(power / static_cast<double>(hi - lo + 1)));
  }
  return levels;
}

std::vector<float> Mono(const TSound& Sound) {
  return std::vector<float>(Sound.Samples.begin(),
                            Sound.Samples.begin() + static_cast<std::ptrdiff_t>(Sound.Frames()));
}
} // namespace

// Every room, log and sync sweep, 44.1 and 96 kHz, sizes 2^14 ... 2^22; the
// woofer's log sweep at 44.1 kHz also at 2^23 and 2^24. The response
// equals the room within 0.1 dB at 1/12 octave over the room's band.
TEST(CliBandLimited, EverySweepSizeGivesTheWholeRoom) {
  TScratchFolder folder;
  for (const int rate : {44100, 96000}) {
    const std::string unit = "unit" + std::to_string(rate) + ".wav";
    RunTool("printf '\\000\\000\\000\\077' | sox -t f32 -r " + std::to_string(rate) + " -c 1 - " +
                unit,
            folder.Path());
    for (const TRoom& room : kRooms) {
      const std::string file = std::string(room.Name) + std::to_string(rate) + ".wav";
      RunTool("sox " + unit + " " + file + " pad 0 0.2 " + room.Filters, folder.Path());
      const std::vector<float> truth = Mono(ReadWithSndfile(folder / file));
      const int largest = rate == 44100 && &room == &kRooms[0] ? 24 : 22;
      for (const char* type : {"log", "sync"}) {
        for (int bits = 14; bits <= largest; ++bits) {
          if (bits > 22 && std::string(type) == "sync") continue;
          const std::string what = std::string(room.Name) + " " + type + " 2^" +
                                   std::to_string(bits) + " at " + std::to_string(rate) + " Hz";
          const TCliRun run =
              RunCli({"measure", "--quiet", "--sim-room", file, "--rate", std::to_string(rate),
                      "--type", type, "--size", std::to_string(1 << bits), "--max-length", "0",
                      "--no-normalize", "--bits", "32", "--json", "ir.wav"},
                     folder.Path());
          ASSERT_EQ(run.ExitCode, 0) << what << ": " << run.Err;
          EXPECT_NE(run.Out.find("\"warnings\": []"), std::string::npos) << what << run.Out;
          const std::vector<float> measured = Mono(ReadWithSndfile(folder / "ir.wav"));
          const std::size_t n =
              std::bit_ceil(std::max({measured.size(), truth.size(), std::size_t{65536}}));
          const std::vector<double> want = TwelfthOctaves(truth, n, rate, room.From, room.To);
          const std::vector<double> got = TwelfthOctaves(measured, n, rate, room.From, room.To);
          double worst = 0;
          for (std::size_t k = 0; k < want.size(); ++k)
            worst = std::max(worst, std::fabs(got[k] - want[k]));
          EXPECT_LT(worst, 0.1) << what << ": " << measured.size() << " frames";
          std::printf("%s: %zu frames, within %.4f dB\n", what.c_str(), measured.size(), worst);
        }
      }
    }
  }
}

// A reverb of 2.5 s cut by a maximum length of 1 s: its response (1 s less
// the excitation) ends some 20 dB below its start, far above its noise, and
// the take says so; without the limit the same take ends in its noise.
TEST(CliBandLimited, AResponseCutBeforeItsEndIsReported) {
  TScratchFolder folder;
  // Quiet enough not to clip the device.
  std::vector<float> hall = accuracy::SyntheticRoom(44100, 3.0, 2.5);
  for (float& x : hall)
    x *= 0.02f;
  WriteWithSndfile(folder / "hall.wav", hall, 44100);
  for (const char* limit : {"1", "0"}) {
    const TCliRun run = RunCli({"measure", "--quiet", "--sim-room", "hall.wav", "--size", "16384",
                                "--max-length", limit, "--bits", "32", "--json", "ir.wav"},
                               folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::printf("max. length %s: %s", limit, run.Err.c_str());
    EXPECT_EQ(run.Out.find("\"problem\": \"unfinished\"") != std::string::npos,
              std::string(limit) == "1")
        << "max. length " << limit << ": " << run.Out;
  }
}
