// The desktop program. Reads no command-line arguments.
#include <QApplication>

#include "app/ApplicationWindows.h"
#include "app/SettingsFile.h"
#include "asio/drivers/CompiledBackends.h"
#include "audiofile/AudioFileFormats.h"
#include "fft/FFTTables.h"

int main() {
  // The process-wide tables before any window exists.
  InitializeFFTTables();
  AudioFileFormats();
  UseCompiledAsioDriverBackends();

  // Qt is given the program name only, so no argument reaches it either.
  char name[] = "zezavo";
  char* arguments[] = {name, nullptr};
  int count = 1;
  QApplication application(count, arguments);
  QApplication::setApplicationName(QStringLiteral("Zezavo"));
  QApplication::setDesktopFileName(QStringLiteral("zezavo"));

  TApplicationWindows windows(DefaultSettingsFilePath());
  windows.Main().show();
  return QApplication::exec();
}
