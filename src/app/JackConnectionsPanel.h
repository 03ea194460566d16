#pragma once
// The control panel of the JACK driver: which port the measurement's input
// channel records from and which port its output channel plays into, in
// place of the physical ports of their index. The choice goes to the
// driver's settings, which asks the loaded driver to reset; the host's next
// ServiceDriverRequests reconnects it.
//
// Threads: window thread only.
#include <QDialog>

#include <cstdint>

class QComboBox;
class TASIOHost;

class TJackConnectionsPanel : public QDialog {
  Q_OBJECT

public:
  // For the host's channels of interest; lists the server's ports now.
  TJackConnectionsPanel(TASIOHost& Host, QWidget* Parent = nullptr);

  // OK: connects the two channels as chosen.
  void accept() override;

private:
  int32_t FInput, FOutput;
  QComboBox* CBRecordFrom = nullptr;
  QComboBox* CBPlayInto = nullptr;
};
