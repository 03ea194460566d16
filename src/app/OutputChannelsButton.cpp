#include "app/OutputChannelsButton.h"

#include <QMenu>

TOutputChannelsButton::TOutputChannelsButton(QWidget* Parent)
    : TChannelChoiceButton(Parent,
                           QStringLiteral("More outputs measured after the first in the same run,\n"
                                          "their results scaled by one factor")) {
  Rebuild();
}

void TOutputChannelsButton::SetChannels(const QStringList& Names, int32_t First) {
  StoreChannels(Names, First);
  Rebuild();
}

void TOutputChannelsButton::Rebuild() {
  FMenu->clear();
  AddExtraChoices(QStringLiteral("Also measure"));
  ShowCount();
}
