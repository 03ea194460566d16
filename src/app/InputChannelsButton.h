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
#include <QString>

#include "app/ChannelChoiceButton.h"

class TInputChannelsButton : public TChannelChoiceButton {
  Q_OBJECT

public:
  explicit TInputChannelsButton(QWidget* Parent);

  // The driver's input names, and the input the list has chosen (-1 for
  // none), which the menu leaves out of "Also record". Choices of inputs
  // that no longer exist are dropped.
  void SetChannels(const QStringList& Names, int32_t First);

  // Which inputs can be the reference (the first never is), and what a
  // reference needs, shown under the choices. A reference that cannot be
  // one is dropped. Every input but the first until this is called.
  void SetReferenceChoices(const std::vector<bool>& Possible, const QString& Note);
  // -1 for none.
  int32_t Reference() const { return FReference; }
  void SetReference(int32_t Input);
  bool KeepReference() const { return FKeep; }
  void SetKeepReference(bool Keep);

private:
  void Rebuild() override;
  // " R" with a reference.
  QString CountSuffix() const override;
  bool CanBeReference(int32_t Input) const;

  // Empty: every input but the first.
  std::vector<bool> FPossibleReferences;
  QString FReferenceNote;
  int32_t FReference = -1;
  bool FKeep = false;
};
