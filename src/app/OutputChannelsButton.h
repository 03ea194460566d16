#pragma once
// The device dialog's choice of more outputs, measured one after another in
// one run (a loudspeaker each): the button beside the output list, whose
// menu lists the driver's outputs under "Also measure" (any number,
// checked). The output list itself keeps choosing the first output.
//
// Threads: window thread only.
#include "app/ChannelChoiceButton.h"

class TOutputChannelsButton : public TChannelChoiceButton {
public:
  explicit TOutputChannelsButton(QWidget* Parent);
  // The driver's output names, and the output the list has chosen (-1 for
  // none), which the menu leaves out.
  void SetChannels(const QStringList& Names, int32_t First);

private:
  void Rebuild() override;
};
