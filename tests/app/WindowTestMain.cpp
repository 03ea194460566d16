// Runs the registered window tests: all of them, or the one named by the
// first argument (the rest goes to QTest).
#include <QApplication>
#include <QTest>

#include <cstring>
#include <vector>

#include "WindowTests.h"
#include "asio/drivers/CompiledBackends.h"

int main(int argc, char** argv) {
  UseCompiledAsioDriverBackends();
  QApplication application(argc, argv);
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  std::vector<char*> arguments{argv[0]};
  for (int i = only ? 2 : 1; i < argc; ++i)
    arguments.push_back(argv[i]);

  int failures = 0;
  bool found = false;
  for (const auto& [name, factory] : WindowTests()) {
    if (only && std::strcmp(only, name) != 0) continue;
    found = true;
    const auto test = factory();
    failures += QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  return found && failures == 0 ? 0 : 1;
}
