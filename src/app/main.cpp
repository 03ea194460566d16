// The desktop program. Reads no command-line arguments.
#include <QApplication>

#include "app/MainWindow.h"
#include "app/MeasurementHost.h"
#include "app/SettingsFile.h"

namespace {
// The host until a driver host is available: no device, never active.
class TNoDeviceHost : public IMeasurementHost {
public:
  int32_t BufferSize() const override { return 0; }
  double SampleRate() const override { return 44100.0; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return 0; }
  int32_t OutputLatency() const override { return 0; }
  bool Active() const override { return false; }
  void SetActive(bool) override {}
};
} // namespace

int main() {
  // Qt is given the program name only, so no argument reaches it either.
  char name[] = "zezavo";
  char* arguments[] = {name, nullptr};
  int count = 1;
  QApplication application(count, arguments);
  QApplication::setApplicationName(QStringLiteral("Zezavo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Zezavo"));

  TNoDeviceHost host;
  TFmMain main(host, DefaultSettingsFilePath());
  main.show();
  return QApplication::exec();
}
