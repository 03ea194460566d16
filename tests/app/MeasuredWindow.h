#pragma once
// A main window on a loop-back host with its own audio thread, for the
// window tests that measure.
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "UserActions.h"
#include "WindowRig.h"
#include "measurement/ThreadedLoopbackHost.h"

inline constexpr int kMeasurementWait = 120000; // ms: a bound against a hang, not a speed goal

// The window on a loop-back host that returns the output 512 samples later
// (its output latency): a 4096-sample sweep, no noise phase, at most 1 s
// (every response 44100 - 4096 samples long), results "ir?.wav" in the
// rig's folder, the window's own finish step.
struct TMeasuredWindow {
  TMeasuredWindow() {
    Host.OnBufferSwitch = [this](TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
      Window.ASIOHostBufferSwitch(In, Out);
    };
    Rig.ChooseSize("4096");
    Rig.Find<QSpinBox>("SENoiseFloor")->setValue(0);
    Rig.Find<QSpinBox>("SEMaxLength")->setValue(1);
    Rig.Type("FE_Result", Rig.InFolder("ir?.wav"));
  }
  // "Start >>" with the input scaled by Gain and the response Delay samples
  // late (an additional latency that many samples short), and wait until the
  // button is back.
  void Measure(float Gain = 1.0f, int32_t Delay = 0) {
    Rig.Device.InputGain = Gain;
    Rig.Device.Latency = -Delay;
    auto* go = Rig.Find<QPushButton>("BtGo");
    QVERIFY(go->isEnabled());
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kMeasurementWait);
  }
  TThreadedLoopbackHost Host{256, 44100, 512};
  TWindowRig Rig{Host};
  TFmMain& Window = Rig.Open();
};
