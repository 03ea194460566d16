#include "app/SweepRangeButton.h"

#include <QComboBox>

#include "app/FormControls.h"
#include "app/SweepRangeDialog.h"

namespace {
const std::string kProgram = "Program";

bool IsSweep(TExcitationType Type) {
  return Type == TExcitationType::etLogSweep || Type == TExcitationType::etLinearSweep ||
         Type == TExcitationType::etSyncSweep;
}
} // namespace

TSweepRangeButton::TSweepRangeButton(QWidget* Parent, const QComboBox* Type,
                                     const TSettingsFile& Settings)
    : QPushButton(Parent), FType(Type), FSettings(Settings) {
  setObjectName(QStringLiteral("BtSweepRange"));
  setText(QStringLiteral("Range…"));
  setAutoDefault(false);
  SampleRate = [] { return 44100.0; };
  Length = [] { return TFrame{65536}; };
  AskRange = [this](const TSweepRange& Shown) -> std::optional<TSweepRange> {
    TSweepRangeDialog dialog(Shown, SampleRate(), Length(), window());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Range();
  };
  connect(this, &QPushButton::clicked, this, [this] { Clicked(); });
  connect(FType, &QComboBox::currentIndexChanged, this, [this] { FollowType(); });
  ShowRange();
  FollowType();
}

void TSweepRangeButton::ReadSettings() {
  TSweepRange range;
  range.FromHz = FSettings.ReadFloat(kProgram, "Sweep From", range.FromHz);
  if (const double to = FSettings.ReadFloat(kProgram, "Sweep To", 0); to > 0) range.ToHz = to;
  range.FadeInMs = FSettings.ReadFloat(kProgram, "Sweep Fade In", 0);
  range.FadeOutMs = FSettings.ReadFloat(kProgram, "Sweep Fade Out", 0);
  FRange = range;
  ShowRange();
}

TSweepRange TSweepRangeButton::RangeFor(TExcitationType Type) const {
  return IsSweep(Type) ? FRange : TSweepRange{};
}

std::string TSweepRangeButton::Problem(TExcitationType Type, double Rate, TFrame Frames) const {
  if (!IsSweep(Type)) return {};
  const std::string problem = SweepRangeProblem(FRange, Rate, Frames, SweepRangeFieldNames());
  return problem.empty() ? problem : problem + " (\"Range…\" beside the excitation type)";
}

void TSweepRangeButton::Clicked() {
  const std::optional<TSweepRange> chosen = AskRange(FRange);
  if (!chosen || *chosen == FRange) return;
  FRange = *chosen;
  FSettings.WriteFloat(kProgram, "Sweep From", FRange.FromHz);
  FSettings.WriteFloat(kProgram, "Sweep To", FRange.ToHz.value_or(0));
  FSettings.WriteFloat(kProgram, "Sweep Fade In", FRange.FadeInMs);
  FSettings.WriteFloat(kProgram, "Sweep Fade Out", FRange.FadeOutMs);
  ShowRange();
  if (OnChanged) OnChanged();
}

void TSweepRangeButton::ShowRange() {
  Hint(this, QStringLiteral("The sweep's range and fades: ") + SweepRangeText(FRange));
}

void TSweepRangeButton::FollowType() {
  const int type = FType->currentIndex();
  setVisible(type >= 0 && type < kExcitationTypeCount &&
             IsSweep(static_cast<TExcitationType>(type)));
}
