#include "app/InputChannelsButton.h"

#include <QActionGroup>
#include <QMenu>

TInputChannelsButton::TInputChannelsButton(QWidget* Parent) : QToolButton(Parent) {
  FMenu = new QMenu(this);
  setMenu(FMenu);
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setToolTip(QStringLiteral("More inputs recorded from the same excitation,\n"
                            "and an input wired straight from the output as timing reference"));
  Rebuild();
}

void TInputChannelsButton::SetChannels(const QStringList& Names, int32_t First) {
  FNames = Names;
  FFirst = First;
  FExtra.resize(static_cast<std::size_t>(Names.size()), false);
  if (First >= 0 && First < Names.size()) FExtra[static_cast<std::size_t>(First)] = false;
  if (!CanBeReference(FReference)) FReference = -1;
  Rebuild();
}

void TInputChannelsButton::SetReferenceChoices(const std::vector<bool>& Possible,
                                               const QString& Note) {
  FPossibleReferences = Possible;
  FReferenceNote = Note;
  if (!CanBeReference(FReference)) FReference = -1;
  Rebuild();
}

bool TInputChannelsButton::CanBeReference(int32_t Input) const {
  // The first input is the measured one: it cannot time itself.
  if (Input < 0 || Input >= FNames.size() || Input == FFirst) return false;
  return FPossibleReferences.empty() ||
         (static_cast<std::size_t>(Input) < FPossibleReferences.size() &&
          FPossibleReferences[static_cast<std::size_t>(Input)]);
}

std::vector<int32_t> TInputChannelsButton::Extra() const {
  std::vector<int32_t> inputs;
  for (std::size_t i = 0; i < FExtra.size(); ++i)
    if (FExtra[i] && static_cast<int32_t>(i) != FFirst) inputs.push_back(static_cast<int32_t>(i));
  return inputs;
}

void TInputChannelsButton::SetExtra(const std::vector<int32_t>& Inputs) {
  std::fill(FExtra.begin(), FExtra.end(), false);
  for (int32_t input : Inputs)
    if (input >= 0 && static_cast<std::size_t>(input) < FExtra.size() && input != FFirst)
      FExtra[static_cast<std::size_t>(input)] = true;
  Rebuild();
}

void TInputChannelsButton::SetReference(int32_t Input) {
  FReference = CanBeReference(Input) ? Input : -1;
  Rebuild();
}

void TInputChannelsButton::SetKeepReference(bool Keep) {
  FKeep = Keep;
  Rebuild();
}

QString TInputChannelsButton::ListText(const std::vector<int32_t>& Inputs) {
  QStringList items;
  for (int32_t input : Inputs)
    items << QString::number(input);
  return items.join(QLatin1Char(','));
}

std::vector<int32_t> TInputChannelsButton::ParseList(const QString& Text) {
  std::vector<int32_t> inputs;
  for (const QString& item : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool valid = false;
    const int input = item.trimmed().toInt(&valid);
    if (valid && input >= 0) inputs.push_back(input);
  }
  return inputs;
}

void TInputChannelsButton::Rebuild() {
  FMenu->clear();
  FMenu->addSection(QStringLiteral("Also record"));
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
  FMenu->addSection(QStringLiteral("Timing reference"));
  auto* group = new QActionGroup(FMenu);
  for (int32_t i = -1; i < FNames.size(); ++i) {
    QAction* action = FMenu->addAction(i < 0 ? QStringLiteral("None") : FNames[i]);
    action->setCheckable(true);
    action->setChecked(i == FReference);
    action->setData(i);
    action->setEnabled(i < 0 || CanBeReference(i));
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] {
      FReference = i;
      ShowCount();
    });
  }
  if (!FReferenceNote.isEmpty()) FMenu->addAction(FReferenceNote)->setEnabled(false);
  FMenu->addSeparator();
  QAction* keep = FMenu->addAction(QStringLiteral("Keep the reference in the result"));
  keep->setCheckable(true);
  keep->setChecked(FKeep);
  connect(keep, &QAction::toggled, this, [this](bool On) { FKeep = On; });
  ShowCount();
}

void TInputChannelsButton::ShowCount() {
  const auto extra = static_cast<int>(Extra().size());
  QString text = extra > 0 ? QStringLiteral("+%1").arg(extra) : QStringLiteral("+");
  if (FReference >= 0) text += QStringLiteral(" R");
  if (text == this->text()) return;
  setText(text);
  if (OnCaptionChanged) OnCaptionChanged();
}
