#pragma once
// Discovery: the usable drivers of every registered backend, in listing
// order, and the creation of one driver from its entry.
//
// Threads: window thread (the host builds its list when it is created and
// creates adapters when a driver is selected).
#include <memory>
#include <string>
#include <vector>

#include "asio/AsioDriverAdapter.h"
#include "asio/Guid.h"

// Texts of an entry hold at most this many bytes.
inline constexpr std::size_t kAsioDriverTextMax = 511;

struct TAsioDriverEntry {
  // Fixed per backend or per device.
  TGuid ClassId;
  // What the user sees.
  std::string Name;
  // What identifies the driver to its backend: "<backend>:<device>".
  std::string ServerPath;
};

using TAsioDriverList = std::vector<TAsioDriverEntry>;

// Empties List and fills it with the entries of every available backend, by
// backend order. A backend that is unavailable or fails while listing is left
// out; a failure (a backend that did not answer in time, say) is kept in the
// diagnostics and, when Problems is given, its message is appended there
// (a backend's messages say what it is and what to do). Texts are cut to kAsioDriverTextMax bytes
// (on a character boundary).
void ListAsioDrivers(TAsioDriverList& List, std::vector<std::string>* Problems = nullptr);

// Creates the driver of Entry through its backend. True: Adapter owns the new
// driver. False (unknown backend, or the backend could not create it):
// Adapter is empty. Never throws.
bool CreateDriverAdapter(const TAsioDriverEntry& Entry,
                         std::shared_ptr<IASIODriverAdapter>& Adapter);
