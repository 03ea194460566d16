#include "asio/AsioDriverList.h"

#include "asio/AsioDriverBackends.h"
#include "asio/Diagnostics.h"

namespace {
// Cuts Text to Max bytes without splitting a UTF-8 sequence.
void Cut(std::string& Text, std::size_t Max) {
  if (Text.size() <= Max) return;
  std::size_t end = Max;
  while (end > 0 && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80)
    --end;
  Text.resize(end);
}
} // namespace

void ListAsioDrivers(TAsioDriverList& List, std::vector<std::string>* Problems) {
  List.clear();
  for (const TAsioDriverBackend& backend : AsioDriverBackends()) {
    TAsioDriverList entries;
    try {
      if (!backend.ListEntries || (backend.Available && !backend.Available())) continue;
      backend.ListEntries(entries);
    } catch (...) {
      // An unusable backend is left out of the list; the reason is kept.
      const std::string what = CurrentExceptionMessage();
      ReportDiagnostic("discovery: " + backend.Name, what);
      if (Problems) Problems->push_back(what);
      continue;
    }
    for (TAsioDriverEntry& entry : entries) {
      Cut(entry.Name, kAsioDriverTextMax);
      Cut(entry.ServerPath, kAsioDriverTextMax);
      List.push_back(std::move(entry));
    }
  }
}

bool CreateDriverAdapter(const TAsioDriverEntry& Entry,
                         std::shared_ptr<IASIODriverAdapter>& Adapter) {
  Adapter.reset();
  const TAsioDriverBackend* backend = FindAsioDriverBackend(Entry.ServerPath);
  if (!backend || !backend->CreateDriver) return false;
  try {
    std::unique_ptr<IASIODriver> driver = backend->CreateDriver(Entry);
    if (!driver) return false;
    Adapter = std::make_shared<TASIODriverAdapter>(Entry.ClassId, std::move(driver));
  } catch (...) {
    ReportCurrentException("creating the driver \"" + Entry.Name + "\"");
    Adapter.reset();
    return false;
  }
  return true;
}
