#include "cli/MemoryBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {
// MemAvailable from /proc/meminfo; all physical memory where it is missing.
std::size_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") return kilobytes * 1024;
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) *
         static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// What the address-space limit leaves beyond what the process maps now.
std::size_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::size_t>::max();
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const std::size_t mapped = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? static_cast<std::size_t>(limit.rlim_cur) - mapped : 0;
}
} // namespace

std::size_t AnalysisMemoryBudget() {
  return std::min(AvailableMemory() / 2, AddressSpaceLeft() / 4 * 3);
}

std::string MemoryText(std::size_t Bytes) {
  char text[32];
  const double megabytes = static_cast<double>(Bytes) / 1e6;
  if (megabytes < 1000)
    std::snprintf(text, sizeof text, "%.0f MB", megabytes);
  else
    std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1000);
  return text;
}
