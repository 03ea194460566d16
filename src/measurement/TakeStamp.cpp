#include "measurement/TakeStamp.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "measurement/MeasurementRecord.h"

std::string NewTakeStamp() {
  std::random_device entropy;
  const uint64_t bits = (uint64_t{entropy()} << 32) ^ entropy();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return CurrentDate() + " " + hex;
}

TInfoField TakeStampField(const std::string& Stamp) {
  return {kTakeStampId, Stamp};
}

std::string TakeStampOf(const TAudioFile& File) {
  for (const std::unique_ptr<TAudioFileTag>& tag : File.Tags())
    if (const auto* info = dynamic_cast<const TInfoListTag*>(tag.get()))
      if (std::string stamp = info->Field(kTakeStampId); !stamp.empty()) return stamp;
  return {};
}

void CheckOneTake(const std::vector<std::pair<std::string, std::string>>& Files) {
  if (Files.empty()) return;
  const auto& [result, stamp] = Files.front();
  std::string others;
  for (std::size_t k = 1; k < Files.size(); ++k)
    if (Files[k].second != stamp)
      others += (others.empty() ? "\"" : ", \"") + Files[k].first + "\"";
  if (others.empty()) return;
  throw std::runtime_error(
      "\"" + result + "\" and " + others +
      " are not of one measurement (a save was cut short, or two measurements wrote the "
      "name at once): measure again, or delete the harmonic files to use the result alone.");
}
