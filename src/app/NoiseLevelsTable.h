#pragma once
// The Noisefloor page's "Levels" view: the noise floor's Leq per octave
// 31.5 Hz ... 16 kHz and its LAeq (measurement/NoiseFloorLevels.h), in
// dB SPL for a calibrated input, in dBFS otherwise. It takes the chart's
// place while its button is checked.
//
// Window thread only.
#include <QTableWidget>

#include <optional>
#include <string>

#include "analysis/NoiseLevels.h"

class QRadioButton;

class TNoiseLevelsTable : public QTableWidget {
public:
  // Over Chart, on Page, shown while Button is checked.
  TNoiseLevelsTable(QWidget* Page, QWidget* Chart, QRadioButton* Button);
  // The levels in Unit ("dB SPL" or "dBFS"); none says none were measured.
  void Show(const std::optional<TNoiseLevels>& Levels, const std::string& Unit);

private:
  void FollowButton();

  QWidget* FChart;
  QRadioButton* FButton;
};
