#include "measurement/HostRun.h"

#include <thread>

#include "measurement/DeviceFaultWatch.h"

THostRun RunOnHost(TASIOHost& Host, const TBufferSwitchEvent& Handler,
                   const std::function<bool()>& Done, std::chrono::steady_clock::duration Timeout,
                   const std::function<bool()>& Stop) {
  THostRun run;
  const TBufferSwitchEvent saved = Host.OnBufferSwitch;
  Host.SetActive(false);
  Host.OnBufferSwitch = Handler;
  TDeviceFaultWatch faults;
  faults.Start();
  Host.SetActive(true);
  run.Started = Host.Active();
  const auto giveUp = std::chrono::steady_clock::now() + Timeout;
  while (run.Started && !Done() && std::chrono::steady_clock::now() < giveUp &&
         !(run.Stopped = Stop && Stop()))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Host.SetActive(false);
  Host.OnBufferSwitch = saved;
  if (faults.Spoiled()) run.Fault = faults.Problem();
  run.Xruns = faults.Xruns();
  return run;
}
