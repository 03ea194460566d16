#pragma once
// jconvolver (Fons Adriaensen's convolution engine) as a device under test:
// loads an impulse response that the test writes with libsndfile and runs
// as a JACK client (named Name) with one input "in" and one output "out".
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "JackTestServer.h"

class TJconvolver {
public:
  TJconvolver(const std::string& Server, const std::vector<float>& Response, int SampleRate,
              const std::string& Name = "jconvolver")
      : FName(Name), FBase("/tmp/" + Server + "-" + Name) {
    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (SNDFILE* file = sf_open((FBase + ".wav").c_str(), SFM_WRITE, &info)) {
      sf_write_float(file, Response.data(), static_cast<sf_count_t>(Response.size()));
      sf_close(file);
    }
    std::ofstream config(FBase + ".conf");
    config << "/convolver/new 1 1 256 8192 1.0\n"
           << "/input/name 1 in\n"
           << "/output/name 1 out\n"
           << "/impulse/read 1 1 1.0 0 0 0 1 " << FBase << ".wav\n";
    config.close();
    FProcess = std::make_unique<TChildProcess>(
        std::vector<std::string>{"jconvolver", "-s", Server, "-N", FName, FBase + ".conf"},
        FBase + ".log");
    TJackTestClient jack(Server);
    FReady = jack.Open() && WaitFor([&] {
               return !FProcess->Running() || (jack.HasPort(Input()) && jack.HasPort(Output()));
             }) &&
             FProcess->Running();
  }

  bool Ready() const { return FReady; }
  std::string Input() const { return FName + ":in"; }
  std::string Output() const { return FName + ":out"; }
  std::string Log() const { return FBase + ".log"; }

private:
  std::string FName, FBase;
  std::unique_ptr<TChildProcess> FProcess;
  bool FReady = false;
};
