#include "asio/AsioDriverBackends.h"

#include <algorithm>
#include <utility>

namespace {
// Constructed on first use, so static registration from any file is safe.
std::vector<TAsioDriverBackend>& Registry() {
  static std::vector<TAsioDriverBackend> registry;
  return registry;
}

// Names are unique, so the order is total and a plain sort (which, unlike a
// stable one, never allocates during static initialisation) is deterministic.
void Sort(std::vector<TAsioDriverBackend>& Backends) {
  std::sort(Backends.begin(), Backends.end(), [](const auto& a, const auto& b) {
    return a.Order != b.Order ? a.Order < b.Order : a.Name < b.Name;
  });
}
} // namespace

bool RegisterAsioDriverBackend(TAsioDriverBackend Backend) {
  auto& registry = Registry();
  const auto same = std::find_if(registry.begin(), registry.end(),
                                 [&](const auto& b) { return b.Name == Backend.Name; });
  if (same != registry.end())
    *same = std::move(Backend);
  else
    registry.push_back(std::move(Backend));
  Sort(registry);
  return true;
}

std::vector<TAsioDriverBackend> AsioDriverBackends() {
  return Registry();
}

const TAsioDriverBackend* FindAsioDriverBackend(const std::string& ServerPath) {
  const std::size_t colon = ServerPath.find(':');
  if (colon == std::string::npos) return nullptr;
  const std::string scheme = ServerPath.substr(0, colon);
  for (const auto& backend : Registry())
    if (backend.Name == scheme) return &backend;
  return nullptr;
}

TScopedAsioDriverBackends::TScopedAsioDriverBackends(std::vector<TAsioDriverBackend> Backends)
    : FSaved(std::move(Registry())) {
  Sort(Backends);
  Registry() = std::move(Backends);
}

TScopedAsioDriverBackends::~TScopedAsioDriverBackends() {
  Registry() = std::move(FSaved);
}
