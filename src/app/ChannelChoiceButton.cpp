#include "app/ChannelChoiceButton.h"

#include <QMenu>

TChannelChoiceButton::TChannelChoiceButton(QWidget* Parent, const QString& ToolTip)
    : QToolButton(Parent) {
  FMenu = new QMenu(this);
  setMenu(FMenu);
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setToolTip(ToolTip);
}

void TChannelChoiceButton::StoreChannels(const QStringList& Names, int32_t First) {
  FNames = Names;
  FFirst = First;
  FExtra.resize(static_cast<std::size_t>(Names.size()), false);
  if (First >= 0 && First < Names.size()) FExtra[static_cast<std::size_t>(First)] = false;
}

std::vector<int32_t> TChannelChoiceButton::Extra() const {
  std::vector<int32_t> channels;
  for (std::size_t i = 0; i < FExtra.size(); ++i)
    if (FExtra[i] && static_cast<int32_t>(i) != FFirst) channels.push_back(static_cast<int32_t>(i));
  return channels;
}

void TChannelChoiceButton::SetExtra(const std::vector<int32_t>& Channels) {
  std::fill(FExtra.begin(), FExtra.end(), false);
  for (int32_t channel : Channels)
    if (channel >= 0 && static_cast<std::size_t>(channel) < FExtra.size() && channel != FFirst)
      FExtra[static_cast<std::size_t>(channel)] = true;
  Rebuild();
}

QString TChannelChoiceButton::ListText(const std::vector<int32_t>& Channels) {
  QStringList items;
  for (int32_t channel : Channels)
    items << QString::number(channel);
  return items.join(QLatin1Char(','));
}

std::vector<int32_t> TChannelChoiceButton::ParseList(const QString& Text) {
  std::vector<int32_t> channels;
  for (const QString& item : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool valid = false;
    const int channel = item.trimmed().toInt(&valid);
    if (valid && channel >= 0) channels.push_back(channel);
  }
  return channels;
}

void TChannelChoiceButton::AddExtraChoices(const QString& Caption) {
  FMenu->addSection(Caption);
  for (int32_t i = 0; i < FNames.size(); ++i) {
    QAction* action = FMenu->addAction(FNames[i]);
    action->setCheckable(true);
    action->setChecked(FExtra[static_cast<std::size_t>(i)] && i != FFirst);
    action->setEnabled(i != FFirst);
    connect(action, &QAction::toggled, this, [this, i](bool On) {
      FExtra[static_cast<std::size_t>(i)] = On;
      ShowCount();
    });
  }
}

void TChannelChoiceButton::ShowCount() {
  const auto extra = static_cast<int>(Extra().size());
  const QString text =
      (extra > 0 ? QStringLiteral("+%1").arg(extra) : QStringLiteral("+")) + CountSuffix();
  if (text == this->text()) return;
  setText(text);
  if (OnCaptionChanged) OnCaptionChanged();
}
