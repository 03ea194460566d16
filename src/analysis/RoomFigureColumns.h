#pragma once
// The columns in which the room-acoustic figures of a band are shown, in
// the order "analyze" prints them and the window's Analysis page lists
// them: each with its heading, its key in CSV and JSON, the decimals a table
// shows and those the machine formats keep, and the band's figure. Any
// thread.
#include <span>
#include <string>

#include "analysis/RoomFigures.h"

struct TRoomFigureColumn {
  const char* Heading; // a table's ("EDT s")
  const char* Key;     // CSV's and JSON's ("edt_s")
  int TableDecimals, Decimals;
  TRoomFigure (*Value)(const TBandFigures& Band); // Ts in milliseconds
};

std::span<const TRoomFigureColumn> RoomFigureColumns();
// G, shown after those when a band has one (a distance was given).
const TRoomFigureColumn& SoundStrengthColumn();

// "—", the mark of a missing figure in a table.
inline constexpr const char* kMissingFigure = "\u2014";

// Value with Decimals decimals; "-0.0" is written "0.0".
std::string FixedDecimals(double Value, int Decimals);

// A table's cell: the figure with the column's table decimals, or "—".
std::string RoomFigureCell(const TRoomFigureColumn& Column, const TBandFigures& Band);
