#include "app/JackConnectionsPanel.h"

#include <QComboBox>

#include <cstring>

#include "app/FormControls.h"
#include "app/InterfaceStyle.h"
#include "asio/AsioHost.h"
#include "asio/drivers/JackSettings.h"

namespace {
QString ChannelCaption(const std::vector<ASIOChannelInfo>& Channels, int32_t Channel,
                       const char* Kind) {
  if (Channel >= 0 && static_cast<std::size_t>(Channel) < Channels.size()) {
    const ASIOChannelInfo& info = Channels[static_cast<std::size_t>(Channel)];
    return QString::fromUtf8(info.name, static_cast<qsizetype>(strnlen(info.name, kAsioNameSize)));
  }
  return QStringLiteral("%1 %2").arg(QLatin1String(Kind)).arg(Channel + 1);
}

// "(physical port)" first, then every port of the server; the current
// connection is selected, and listed even when the server no longer has it.
void Fill(QComboBox* Box, const std::vector<std::string>& Ports,
          const std::map<int32_t, std::string>& Connections, int32_t Channel) {
  Box->addItem(QStringLiteral("(physical port %1)").arg(Channel + 1), QString());
  for (const std::string& port : Ports)
    Box->addItem(QString::fromStdString(port), QString::fromStdString(port));
  const auto current = Connections.find(Channel);
  if (current == Connections.end()) return;
  const QString port = QString::fromStdString(current->second);
  if (Box->findData(port) < 0) Box->addItem(port, port);
  Box->setCurrentIndex(Box->findData(port));
}
} // namespace

TJackConnectionsPanel::TJackConnectionsPanel(TASIOHost& Host, QWidget* Parent)
    : QDialog(Parent), FInput(Host.InputChannelOffset()), FOutput(Host.OutputChannelOffset()) {
  SetUpFixedDialog(this, "FmJackConnections", QStringLiteral("JACK Connections"), 336, 112);

  Caption(this, ChannelCaption(Host.InputChannelDetails(), FInput, "Input") + " records from:", 4,
          4, true);
  CBRecordFrom = Make<QComboBox>(this, "CBRecordFrom", 4, 20, 328, 21);
  Hint(CBRecordFrom, QStringLiteral("The port the measurement records"));
  Caption(this, ChannelCaption(Host.OutputChannelDetails(), FOutput, "Output") + " plays into:", 4,
          46, true);
  CBPlayInto = Make<QComboBox>(this, "CBPlayInto", 4, 62, 328, 21);
  Hint(CBPlayInto, QStringLiteral("The port the excitation is played into"));
  const TJackSettings& settings = JackSettings();
  Fill(CBRecordFrom, ListJackPorts(true), settings.InputConnections, FInput);
  Fill(CBPlayInto, ListJackPorts(false), settings.OutputConnections, FOutput);

  OkCancelButtons(this, 168, 86);
}

void TJackConnectionsPanel::accept() {
  SetJackInputConnection(FInput, CBRecordFrom->currentData().toString().toStdString());
  SetJackOutputConnection(FOutput, CBPlayInto->currentData().toString().toStdString());
  QDialog::accept();
}
