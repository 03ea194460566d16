#pragma once
// The device dialog on a host with one scripted driver, for the window
// tests that type into it or look at it.
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "FaultDriver.h"
#include "app/DeviceDialog.h"
#include "asio/AsioHost.h"

// The device dialog on a host with one scripted driver ("Alpha", 2 inputs
// and 2 outputs), selected by the settings file.
struct TOpenDialog {
  TOpenDialog() {
    QFile file(Folder.filePath("RUR.INI"));
    if (file.open(QIODevice::WriteOnly)) file.write("[Setup]\nASIO Driver=0\n");
    file.close();
    Dialog = std::make_unique<TFmASIO>(Host, Folder.filePath("RUR.INI").toStdString());
  }
  std::shared_ptr<TFaultScript> Script = std::make_shared<TFaultScript>();
  TScopedAsioDriverBackends Backends{{FaultBackend(Script, {"Alpha"})}};
  TASIOHost Host;
  QTemporaryDir Folder;
  std::unique_ptr<TFmASIO> Dialog;
};
