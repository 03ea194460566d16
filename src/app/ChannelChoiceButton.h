#pragma once
// What the device dialog's buttons of further channels share (beside the
// input list, beside the output list): a small button whose menu offers the
// driver's channels but the list's own, checked to be taken as well, and
// whose caption counts them ("+2").
//
// Threads: window thread only.
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

class TChannelChoiceButton : public QToolButton {
public:
  TChannelChoiceButton(QWidget* Parent, const QString& ToolTip);

  // The further channels, ascending, the list's own never among them.
  std::vector<int32_t> Extra() const;
  void SetExtra(const std::vector<int32_t>& Channels);

  // "1,3": further channels as the settings file keeps them; unreadable
  // items are skipped.
  static QString ListText(const std::vector<int32_t>& Channels);
  static std::vector<int32_t> ParseList(const QString& Text);

  // The menu as it stands (tests trigger its actions by their text).
  QMenu* ChoiceMenu() const { return FMenu; }
  // After the caption changed: its width may need to follow.
  std::function<void()> OnCaptionChanged;

protected:
  // The driver's channel names and the list's own channel (-1 for none);
  // choices of channels that no longer exist are dropped.
  void StoreChannels(const QStringList& Names, int32_t First);
  // The menu anew.
  virtual void Rebuild() = 0;
  // A section of the menu headed Caption: a checkable entry per channel,
  // the list's own disabled.
  void AddExtraChoices(const QString& Caption);
  // What the caption shows after the count.
  virtual QString CountSuffix() const { return {}; }
  void ShowCount();

  QMenu* FMenu = nullptr;
  QStringList FNames;
  int32_t FFirst = -1;
  std::vector<bool> FExtra;
};
