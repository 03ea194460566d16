#include "asio/AsioDriverBackends.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
std::vector<TAsioDriverBackend>& Registry() {
  static std::vector<TAsioDriverBackend> registry;
  return registry;
}

// Names are unique, so the order is total and a plain sort is deterministic.
std::vector<TAsioDriverBackend> Sorted(std::vector<TAsioDriverBackend> Backends) {
  std::sort(Backends.begin(), Backends.end(),
            [](const auto& a, const auto& b) { return a.Name < b.Name; });
  const auto same =
      std::adjacent_find(Backends.begin(), Backends.end(),
                         [](const auto& a, const auto& b) { return a.Name == b.Name; });
  if (same != Backends.end())
    throw std::invalid_argument("Two driver backends are named \"" + same->Name + "\".");
  std::sort(Backends.begin(), Backends.end(), [](const auto& a, const auto& b) {
    return a.Order != b.Order ? a.Order < b.Order : a.Name < b.Name;
  });
  return Backends;
}
} // namespace

void SetAsioDriverBackends(std::vector<TAsioDriverBackend> Backends) {
  Registry() = Sorted(std::move(Backends));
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

TScopedAsioDriverBackends::TScopedAsioDriverBackends(std::vector<TAsioDriverBackend> Backends) {
  std::vector<TAsioDriverBackend> sorted = Sorted(std::move(Backends));
  FSaved = std::move(Registry());
  Registry() = std::move(sorted);
}

TScopedAsioDriverBackends::~TScopedAsioDriverBackends() {
  Registry() = std::move(FSaved);
}
