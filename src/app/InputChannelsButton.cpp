#include "app/InputChannelsButton.h"

#include <QActionGroup>
#include <QMenu>

TInputChannelsButton::TInputChannelsButton(QWidget* Parent)
    : TChannelChoiceButton(Parent,
                           QStringLiteral("More inputs recorded from the same excitation,\n"
                                          "and an input wired straight from the output as timing "
                                          "reference")) {
  Rebuild();
}

void TInputChannelsButton::SetChannels(const QStringList& Names, int32_t First) {
  StoreChannels(Names, First);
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

void TInputChannelsButton::SetReference(int32_t Input) {
  FReference = CanBeReference(Input) ? Input : -1;
  Rebuild();
}

void TInputChannelsButton::SetKeepReference(bool Keep) {
  FKeep = Keep;
  Rebuild();
}

void TInputChannelsButton::Rebuild() {
  FMenu->clear();
  AddExtraChoices(QStringLiteral("Also record"));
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

QString TInputChannelsButton::CountSuffix() const {
  return FReference >= 0 ? QStringLiteral(" R") : QString();
}
