#pragma once
// "Sweep Range": where the log, linear and sync sweeps start and end, and
// their half-cosine fades, as the command line's --sweep-from, --sweep-to,
// --fade-in and --fade-out set them. "OK" takes them only when they suit
// the sweep (1 Hz ... half the rate, rising, fades that fit); otherwise the
// error box says what is wrong and the dialog stays open.
//
// Window thread only.
#include <QDialog>
#include <QString>

#include <functional>

#include "measurement/Excitation.h"

class QDoubleSpinBox;

class TSweepRangeDialog : public QDialog {
public:
  // Shows Range, to be checked for a sweep of Length samples at SampleRate.
  TSweepRangeDialog(const TSweepRange& Range, double SampleRate, TFrame Length,
                    QWidget* Parent = nullptr);
  // What the fields hold; "To" at 0 is half the rate.
  TSweepRange Range() const;
  // A message box by default.
  std::function<void(const QString& Message)> ErrorBox;

  void accept() override;

private:
  double FSampleRate;
  TFrame FLength;
  QDoubleSpinBox *SEFrom = nullptr, *SETo = nullptr, *SEFadeIn = nullptr, *SEFadeOut = nullptr;
};

// The dialog's fields as its messages name them.
const TSweepRangeNames& SweepRangeFieldNames();

// The range's few words for the button's hint: "20 Hz to half the rate,
// no fades".
QString SweepRangeText(const TSweepRange& Range);
