#include "asio/Diagnostics.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>

namespace {
struct TRecord {
  std::mutex Lock;
  std::deque<TDiagnostic> Kept;
  std::function<void(const TDiagnostic&)> Listener;
};

TRecord& Record() {
  static TRecord record;
  return record;
}

// One slot the audio thread fills and the window thread empties.
constexpr int kSlotEmpty = 0, kSlotWriting = 1, kSlotFull = 2;
std::atomic<int> gSlotState{kSlotEmpty};
char gSlotWhere[64];
char gSlotWhat[256];
std::atomic<long long> gAudioFaults{0};
long long gAudioFaultsCollected = 0; // window thread

void CopyText(char* To, std::size_t Size, const char* From) {
  std::strncpy(To, From ? From : "", Size - 1);
  To[Size - 1] = '\0';
}
} // namespace

void ReportDiagnostic(const std::string& Where, const std::string& What) {
  TRecord& record = Record();
  std::function<void(const TDiagnostic&)> listener;
  TDiagnostic diagnostic{Where, What};
  {
    const std::lock_guard<std::mutex> guard(record.Lock);
    record.Kept.push_back(diagnostic);
    if (record.Kept.size() > kDiagnosticsKept) record.Kept.pop_front();
    listener = record.Listener;
  }
  if (listener) listener(diagnostic);
}

std::string CurrentExceptionMessage() {
  std::string what = "an exception of unknown type";
  try {
    if (const std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  return what;
}

void ReportCurrentException(const std::string& Where) {
  ReportDiagnostic(Where, CurrentExceptionMessage());
}

void ReportAudioThreadFault(const char* Where, const char* What) noexcept {
  gAudioFaults.fetch_add(1, std::memory_order_relaxed);
  int expected = kSlotEmpty;
  if (!gSlotState.compare_exchange_strong(expected, kSlotWriting, std::memory_order_acquire))
    return;
  CopyText(gSlotWhere, sizeof gSlotWhere, Where);
  CopyText(gSlotWhat, sizeof gSlotWhat, What);
  gSlotState.store(kSlotFull, std::memory_order_release);
}

void CollectAudioThreadDiagnostics() {
  const long long faults = gAudioFaults.load(std::memory_order_relaxed);
  if (faults == gAudioFaultsCollected || gSlotState.load(std::memory_order_acquire) != kSlotFull)
    return;
  const std::string where = gSlotWhere, what = gSlotWhat;
  gSlotState.store(kSlotEmpty, std::memory_order_release);
  const long long count = faults - gAudioFaultsCollected;
  gAudioFaultsCollected = faults;
  ReportDiagnostic(where, count == 1 ? what
                                     : what + " (" + std::to_string(count) +
                                           " times since the last report)");
}

std::vector<TDiagnostic> RecentDiagnostics() {
  TRecord& record = Record();
  const std::lock_guard<std::mutex> guard(record.Lock);
  return {record.Kept.begin(), record.Kept.end()};
}

void ClearDiagnostics() {
  TRecord& record = Record();
  const std::lock_guard<std::mutex> guard(record.Lock);
  record.Kept.clear();
}

void SetDiagnosticListener(std::function<void(const TDiagnostic&)> Listener) {
  TRecord& record = Record();
  const std::lock_guard<std::mutex> guard(record.Lock);
  record.Listener = std::move(Listener);
}
