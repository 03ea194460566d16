#include "analysis/RoomFigureColumns.h"

#include <cstdio>

namespace {
TRoomFigure Scaled(const TRoomFigure& Figure, double Factor) {
  return Figure.Value ? TRoomFigure::Of(*Figure.Value * Factor) : Figure;
}

const TRoomFigureColumn kColumns[] = {
    {"EDT s", "edt_s", 2, 3, [](const TBandFigures& B) { return B.Edt; }},
    {"T20 s", "t20_s", 2, 3, [](const TBandFigures& B) { return B.T20; }},
    {"T30 s", "t30_s", 2, 3, [](const TBandFigures& B) { return B.T30; }},
    {"C50 dB", "c50_db", 1, 2, [](const TBandFigures& B) { return B.C50; }},
    {"C80 dB", "c80_db", 1, 2, [](const TBandFigures& B) { return B.C80; }},
    {"D50", "d50", 2, 3, [](const TBandFigures& B) { return B.D50; }},
    {"Ts ms", "ts_ms", 1, 1, [](const TBandFigures& B) { return Scaled(B.Ts, 1000); }},
    {"PNR dB", "pnr_db", 1, 2, [](const TBandFigures& B) { return B.Pnr; }},
    {"INR dB", "inr_db", 1, 2, [](const TBandFigures& B) { return B.Inr; }},
};
} // namespace

std::span<const TRoomFigureColumn> RoomFigureColumns() {
  return kColumns;
}

const TRoomFigureColumn& SoundStrengthColumn() {
  static const TRoomFigureColumn column{"G dB", "g_db", 1, 2, [](const TBandFigures& B) {
                                          return B.G.value_or(TRoomFigure::None("no distance"));
                                        }};
  return column;
}

std::string FixedDecimals(double Value, int Decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  std::string s = text;
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string RoomFigureCell(const TRoomFigureColumn& Column, const TBandFigures& Band) {
  const TRoomFigure figure = Column.Value(Band);
  return figure.Value ? FixedDecimals(*figure.Value, Column.TableDecimals) : kMissingFigure;
}
