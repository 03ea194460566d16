#include "measurement/GearResponse.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "measurement/SignalChecks.h"
#include "measurement/SignalFile.h"

std::shared_ptr<const TGearResponse> ReadGearResponse(const std::string& FileName) {
  auto gear = std::make_shared<TGearResponse>();
  gear->FileName = FileName;
  TSignalFile file = ReadSignalFile(FileName, kMaximumGearLength);
  gear->Samples = std::move(file.Samples);
  gear->Rate = file.Rate;
  return gear;
}

void RequireGearSound(const TGearResponse& Gear, std::size_t Frames) {
  if (IsSilent(std::span<const float>(Gear.Samples).first(std::min(Frames, Gear.Samples.size()))))
    throw std::runtime_error("The gear file \"" + Gear.FileName +
                             "\" is silent: choose the response of the measurement gear.");
}
