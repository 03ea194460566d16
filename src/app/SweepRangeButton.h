#pragma once
// "Range…" beside the excitation type: the sweeps' range and fades
// (SweepRangeDialog.h), shown for the log, linear and sync sweeps only, kept
// in the settings file's "Program" section as "Sweep From", "Sweep To" (0 for
// half the rate), "Sweep Fade In" and "Sweep Fade Out". A file without them
// gives the sweeps' own range, 20 Hz to half the rate without fades.
//
// Window thread only.
#include <QPushButton>

#include <functional>
#include <optional>

#include "app/SettingsFile.h"
#include "measurement/Excitation.h"

class QComboBox;

class TSweepRangeButton : public QPushButton {
public:
  // Follows Type (the excitation list, in TExcitationType's order).
  TSweepRangeButton(QWidget* Parent, const QComboBox* Type, const TSettingsFile& Settings);

  // Reads the stored range (when the window is first shown).
  void ReadSettings();
  // The range Type plays: the chosen one for the sweeps, the default for
  // the other types.
  TSweepRange RangeFor(TExcitationType Type) const;
  // Empty when the chosen range suits a sweep of Length samples at
  // SampleRate (or Type is no sweep); otherwise what is wrong.
  std::string Problem(TExcitationType Type, double SampleRate, TFrame Length) const;

  // The rate and length the dialog checks the range for.
  std::function<double()> SampleRate;
  std::function<TFrame()> Length;
  // The range changed (the excitation is to be made again).
  std::function<void()> OnChanged;
  // Answers the dialog with the range taken, none when cancelled; the
  // dialog by default.
  std::function<std::optional<TSweepRange>(const TSweepRange& Shown)> AskRange;

private:
  void Clicked();
  void ShowRange();
  void FollowType();

  const QComboBox* FType;
  const TSettingsFile& FSettings;
  TSweepRange FRange;
};
