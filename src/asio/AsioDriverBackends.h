#pragma once
// The driver backends discovery and the host use. A backend describes itself
// (name, whether it can be used here, its entries, how to create a driver);
// the program installs its table of them at start-up, before it creates a
// host (the drivers layer lists the ones compiled in), so adding one touches
// neither discovery nor the host.
//
// Threads: window thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "asio/AsioDriver.h"
#include "asio/AsioDriverList.h"

struct TAsioDriverBackend {
  // Unique; also the scheme of its entries' ServerPath ("<Name>:...").
  std::string Name;
  // Listing position among backends, lowest first; ties by name. The
  // simulated loopback has 0 and is listed first.
  int32_t Order = 100;
  // Whether the backend can be used on this machine; empty means always.
  std::function<bool()> Available;
  // Appends this backend's entries, each with ServerPath "<Name>:...".
  std::function<void(TAsioDriverList& List)> ListEntries;
  // Creates the driver of one of its entries; null when it cannot.
  std::function<std::unique_ptr<IASIODriver>(const TAsioDriverEntry& Entry)> CreateDriver;
};

// Makes Backends the table of every later discovery and creation, kept in
// listing order. Throws std::invalid_argument when two share a name.
void SetAsioDriverBackends(std::vector<TAsioDriverBackend> Backends);

// The installed backends in listing order; none until a table is installed.
std::vector<TAsioDriverBackend> AsioDriverBackends();

// The backend named by the scheme of ServerPath; null when none is.
const TAsioDriverBackend* FindAsioDriverBackend(const std::string& ServerPath);

// While it lives, discovery and creation see only the given backends instead
// of the installed ones (for tests that need a known driver list).
class TScopedAsioDriverBackends {
public:
  explicit TScopedAsioDriverBackends(std::vector<TAsioDriverBackend> Backends);
  ~TScopedAsioDriverBackends();
  TScopedAsioDriverBackends(const TScopedAsioDriverBackends&) = delete;
  TScopedAsioDriverBackends& operator=(const TScopedAsioDriverBackends&) = delete;

private:
  std::vector<TAsioDriverBackend> FSaved;
};
