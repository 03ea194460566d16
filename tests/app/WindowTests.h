#pragma once
// The window tests are QTest classes in one binary; each registers itself
// here and runs on its own when its name is the first argument.
#include <QObject>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using TWindowTestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<std::pair<const char*, TWindowTestFactory>>& WindowTests() {
  static std::vector<std::pair<const char*, TWindowTestFactory>> tests;
  return tests;
}

struct TRegisterWindowTest {
  TRegisterWindowTest(const char* Name, TWindowTestFactory Factory) {
    WindowTests().emplace_back(Name, std::move(Factory));
  }
};

#define ZEZAVO_WINDOW_TEST(Class)                                                                  \
  static const TRegisterWindowTest kRegister##Class(#Class,                                        \
                                                    [] { return std::make_unique<Class>(); })
