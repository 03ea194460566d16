#pragma once
// A main window on a test host, with its settings file in a fresh folder, a
// device dialog stand-in and captured message boxes. The settings file
// exists (empty) unless the rig is for a first start. Open() creates and
// shows the window; Close() destroys it (writing its settings), so Open()
// again is a restart.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/MainWindow.h"

class TFakeDevice : public IDeviceSelection {
public:
  bool Selected = true;
  int32_t Latency = 0;
  float InputGain = 1.0f, OutputAttenuation = 1.0f;
  int Shown = 0;
  bool DeviceSelected() const override { return Selected; }
  int32_t AdditionalLatency() const override { return Latency; }
  float InputGainFactor() const override { return InputGain; }
  float OutputAttenuationFactor() const override { return OutputAttenuation; }
  void ShowModal() override { ++Shown; }
};

class TWindowRig {
public:
  enum TStart { sReturning, sFirst };
  explicit TWindowRig(IMeasurementHost& Host, TStart Start = sReturning) : FHost(Host) {
    if (Start == sReturning) QFile(SettingsPath()).open(QIODevice::WriteOnly);
  }

  QString Folder() const { return FFolder.path(); }
  QString SettingsPath() const { return FFolder.filePath(QStringLiteral("RUR.INI")); }
  QString InFolder(const QString& Name) const { return FFolder.filePath(Name); }

  TFmMain& Open() {
    Window = std::make_unique<TFmMain>(FHost, SettingsPath().toStdString());
    Window->ErrorBox = [this](const QString& Message) { Errors << Message; };
    Window->WarningBox = [this](const QString& Message) { Warnings << Message; };
    Window->SaveElsewhereBox = [this](const QString& Message) {
      SaveQuestions << Message;
      return SaveElsewhere;
    };
    Window->SetDeviceSelection(&Device);
    Window->show();
    return *Window;
  }
  void Close() { Window.reset(); }

  template <typename Widget>
  Widget* Find(const char* Name) const {
    auto* widget = Window->findChild<Widget*>(QLatin1String(Name));
    if (!widget) qFatal("no control named %s", Name);
    return widget;
  }

  // As the user picks an item of the size list.
  void ChooseSize(const QString& Size) {
    auto* box = Find<QComboBox>("CBSize");
    box->setCurrentIndex(box->findText(Size));
  }
  // As the user types a size into the size list's field and presses Enter.
  void TypeSize(const QString& Size) {
    auto* box = Find<QComboBox>("CBSize");
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), Size);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }
  // As the user types into an edit field, replacing what it held.
  void Type(const char* Edit, const QString& Text) {
    auto* edit = Find<QLineEdit>(Edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, Text);
  }

  TFakeDevice Device;
  std::unique_ptr<TFmMain> Window;
  QStringList Errors, Warnings, SaveQuestions;
  // The answer to "Save it under another name?".
  bool SaveElsewhere = false;

private:
  IMeasurementHost& FHost;
  QTemporaryDir FFolder;
};
