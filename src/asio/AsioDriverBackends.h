#pragma once
// The registry of driver backends. A backend describes itself (name, whether
// it can be used here, its entries, how to create a driver) and registers
// from a static initialiser in its own source file, so adding one touches
// neither discovery nor the host. Because the core is a static library, the
// backend's registration symbol must also be named in
// src/asio/drivers/CMakeLists.txt (zezavo_asio_backend), or the linker drops
// the file.
//
// Threads: registration runs during static initialisation or on the window
// thread; lookups run on the window thread.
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

// Adds a backend, or replaces the one of the same name. Returns true, so
// that a static initialiser can hold the call.
bool RegisterAsioDriverBackend(TAsioDriverBackend Backend);

// The registered backends in listing order.
std::vector<TAsioDriverBackend> AsioDriverBackends();

// The backend named by the scheme of ServerPath; null when none is.
const TAsioDriverBackend* FindAsioDriverBackend(const std::string& ServerPath);

// While it lives, discovery and creation see only the given backends instead
// of the registered ones (for tests that need a known driver list).
class TScopedAsioDriverBackends {
public:
  explicit TScopedAsioDriverBackends(std::vector<TAsioDriverBackend> Backends);
  ~TScopedAsioDriverBackends();
  TScopedAsioDriverBackends(const TScopedAsioDriverBackends&) = delete;
  TScopedAsioDriverBackends& operator=(const TScopedAsioDriverBackends&) = delete;

private:
  std::vector<TAsioDriverBackend> FSaved;
};
