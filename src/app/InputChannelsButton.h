#pragma once
// The device dialog's choice of more inputs and of a timing reference: a
// small button beside the input list whose menu lists the driver's inputs
// twice, "Also record" (any number, checked) and "Timing reference" (one or
// none, offering only the inputs that can be one, with a note of what a
// reference needs), then "Keep the reference in the result". The input list itself
// keeps choosing the first input alone; the button shows how many more are
// recorded ("+3", "+3 R").
//
// Threads: window thread only.
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

class TInputChannelsButton : public QToolButton {
  Q_OBJECT

public:
  explicit TInputChannelsButton(QWidget* Parent);

  // The driver's input names, and the input the list has chosen (-1 for
  // none), which the menu leaves out of "Also record". Choices of inputs
  // that no longer exist are dropped.
  void SetChannels(const QStringList& Names, int32_t First);

  // The further inputs, ascending, the first never among them.
  std::vector<int32_t> Extra() const;
  void SetExtra(const std::vector<int32_t>& Inputs);
  // Which inputs can be the reference (the first never is), and what a
  // reference needs, shown under the choices. A reference that cannot be
  // one is dropped. Every input but the first until this is called.
  void SetReferenceChoices(const std::vector<bool>& Possible, const QString& Note);
  // -1 for none.
  int32_t Reference() const { return FReference; }
  void SetReference(int32_t Input);
  bool KeepReference() const { return FKeep; }
  void SetKeepReference(bool Keep);

  // "1,3": the further inputs as the settings file keeps them; unreadable
  // items are skipped.
  static QString ListText(const std::vector<int32_t>& Inputs);
  static std::vector<int32_t> ParseList(const QString& Text);

  // The menu as it stands (tests trigger its actions by their text).
  QMenu* ChoiceMenu() const { return FMenu; }

  // After the caption ("+2 R") changed: its width may need to follow.
  std::function<void()> OnCaptionChanged;

private:
  void Rebuild();
  bool CanBeReference(int32_t Input) const;
  void ShowCount();

  QMenu* FMenu = nullptr;
  QStringList FNames;
  int32_t FFirst = -1;
  std::vector<bool> FExtra;
  // Empty: every input but the first.
  std::vector<bool> FPossibleReferences;
  QString FReferenceNote;
  int32_t FReference = -1;
  bool FKeep = false;
};
