// The desktop program. Reads no command-line arguments.
#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/ApplicationWindows.h"
#include "app/SettingsFile.h"
#include "asio/BoundedCall.h"
#include "asio/drivers/CompiledBackends.h"
#include "audiofile/AudioFileFormats.h"
#include "fft/FFTTables.h"
#include "fft/VectorChoice.h"

int main() {
  // The process-wide tables before any window exists.
  InitializeFFTTables();
  if (const std::string& error = ProcessVectorChoice().Error; !error.empty()) {
    std::cerr << "zezavo: " << error << "\n";
    return 2;
  }
  AudioFileFormats();
  UseCompiledAsioDriverBackends();

  // Qt is given the program name only, so no argument reaches it either.
  char name[] = "zezavo";
  char* arguments[] = {name, nullptr};
  int count = 1;
  QApplication application(count, arguments);
  QApplication::setApplicationName(QStringLiteral("Zezavo"));
  QApplication::setDesktopFileName(QStringLiteral("zezavo"));

  int code = 0;
  {
    TApplicationWindows windows(DefaultSettingsFilePath());
    windows.Main().show();
    code = QApplication::exec();
  }
  // A driver call given up on (a frozen audio server) may still be running
  // inside its library: leave without the libraries' exit-time destructors.
  if (AbandonedLibraryCalls() > 0) std::_Exit(code);
  return code;
}
