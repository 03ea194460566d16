#include "app/NoiseLevelsTable.h"

#include <QHeaderView>
#include <QRadioButton>

#include "app/InterfaceStyle.h"

namespace {
// "31.5 Hz", "1 kHz" for the bands' labels "31.5", "1k".
QString BandCaption(const std::string& Label) {
  const QString label = QString::fromStdString(Label);
  return label.endsWith(QLatin1Char('k')) ? label.chopped(1) + QStringLiteral(" kHz")
                                          : label + QStringLiteral(" Hz");
}

QTableWidgetItem* Cell(const QString& Text) {
  auto* item = new QTableWidgetItem(Text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}
} // namespace

TNoiseLevelsTable::TNoiseLevelsTable(QWidget* Page, QWidget* Chart, QRadioButton* Button)
    : QTableWidget(Page), FChart(Chart), FButton(Button) {
  setObjectName(QStringLiteral("TbNoiseLevels"));
  setGeometry(Chart->geometry());
  setFont(InterfaceFont(11));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(1);
  horizontalHeader()->setStretchLastSection(true);
  // Eleven rows and the header within the chart's height.
  verticalHeader()->setMinimumSectionSize(12);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(15);
  verticalHeader()->setMinimumWidth(80);
  Show(std::nullopt, {});
  hide();
  connect(FButton, &QRadioButton::toggled, this, [this] { FollowButton(); });
}

void TNoiseLevelsTable::Show(const std::optional<TNoiseLevels>& Levels, const std::string& Unit) {
  clearContents();
  if (!Levels) {
    setRowCount(1);
    setHorizontalHeaderLabels({QStringLiteral("Leq")});
    setVerticalHeaderLabels({QStringLiteral("-")});
    setItem(0, 0,
            Cell(QStringLiteral("no noise floor measured (\"Noise Floor Check:\" above 0 s)")));
    return;
  }
  const QString unit = QString::fromStdString(Unit);
  setHorizontalHeaderLabels({QStringLiteral("Leq (%1)").arg(unit)});
  setRowCount(static_cast<int>(Levels->Octaves.size()) + 1);
  QStringList bands;
  int row = 0;
  for (const TOctaveLeq& octave : Levels->Octaves) {
    bands << BandCaption(octave.Label);
    // A band the rate has no filter for.
    setItem(row++, 0,
            Cell(octave.LeqDB ? QString::number(*octave.LeqDB, 'f', 1) : QStringLiteral("-")));
  }
  bands << QStringLiteral("LAeq");
  setItem(row, 0, Cell(QString::number(Levels->LAeqDB, 'f', 1)));
  setVerticalHeaderLabels(bands);
}

void TNoiseLevelsTable::FollowButton() {
  const bool levels = FButton->isChecked();
  setVisible(levels);
  FChart->setVisible(!levels);
  if (levels) raise();
}
