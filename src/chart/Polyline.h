#pragma once
// An anti-aliased polyline fed point by point. Points that fall into one
// pixel column are reduced to the first, the lowest, the highest and the
// last of them (in their order), which is all a column can show: the
// picture stays the same while a million points cost a few segments per
// column. Each point carries a key that a monotonic function maps to its
// row, so that costly conversions (decibels) run only for points drawn.
// Window thread (it draws with QPainter).
#include <cmath>
#include <cstdint>

#include "chart/Bitmap32.h"
#include "chart/Rounding.h"

// 16.16 fixed point of a coordinate; far-off and undefined coordinates are
// pinned well outside any bitmap, where the line is clipped.
inline int32_t ToFixed(double X) {
  constexpr double kFar = 30000;
  if (!(X > -kFar)) X = -kFar;
  if (X > kFar) X = kFar;
  return static_cast<int32_t>(Round(X * 65536));
}

template <typename KeyToY>
class TPolyline {
public:
  TPolyline(TBitmap32& Bitmap, TColor32 Color, KeyToY ToY)
      : FBitmap(Bitmap), FColor(Color), FToY(ToY) {}
  ~TPolyline() { Finish(); }

  void Add(double X, double Key) {
    const TVertex p{X, Key, FCount++};
    // Strictly inside the open column needs no rounding; on an edge or
    // beyond, the column is X rounded (ties to even).
    const bool inside = FOpen && X > FColumn - 0.5 && X < FColumn + 0.5;
    const double column = inside ? FColumn : std::nearbyint(X);
    if (!FOpen || column != FColumn) {
      Flush();
      FOpen = true;
      FColumn = column;
      FFirst = FLow = FHigh = FLast = p;
      return;
    }
    FLast = p;
    if (Key < FLow.Key) FLow = p;
    if (Key > FHigh.Key) FHigh = p;
  }

  // A point with its place in the sequence; only the order of Index counts.
  struct TVertex {
    double X, Key;
    uint64_t Index;
  };

  // A whole column at once, drawn as Add draws it from all its points: its
  // first and last points and the first points with the least and with the
  // greatest key. The points before are in other columns, and so are those
  // that follow, which may come through Add or AddColumn.
  void AddColumn(const TVertex& First, const TVertex& Least, const TVertex& Greatest,
                 const TVertex& Last) {
    Flush();
    FFirst = First;
    FLow = Least;
    FHigh = Greatest;
    FLast = Last;
    FOpen = true;
    Flush();
    FCount = Last.Index + 1;
  }

  void Finish() {
    Flush();
    FOpen = false;
  }

private:
  void Flush() {
    if (!FOpen) return;
    Emit(FFirst);
    const TVertex& a = FLow.Index < FHigh.Index ? FLow : FHigh;
    const TVertex& b = FLow.Index < FHigh.Index ? FHigh : FLow;
    if (a.Index != FFirst.Index && a.Index != FLast.Index) Emit(a);
    if (b.Index != FFirst.Index && b.Index != FLast.Index && b.Index != a.Index) Emit(b);
    if (FLast.Index != FFirst.Index) Emit(FLast);
    FOpen = false;
  }

  void Emit(const TVertex& P) {
    const int32_t x = ToFixed(P.X), y = ToFixed(FToY(P.Key));
    if (FHasPrevious && (x != FPreviousX || y != FPreviousY))
      FBitmap.LineXS(FPreviousX, FPreviousY, x, y, FColor);
    FPreviousX = x;
    FPreviousY = y;
    FHasPrevious = true;
  }

  TBitmap32& FBitmap;
  TColor32 FColor;
  KeyToY FToY;
  bool FOpen = false;
  double FColumn = 0;
  uint64_t FCount = 0;
  TVertex FFirst{}, FLow{}, FHigh{}, FLast{};
  bool FHasPrevious = false;
  int32_t FPreviousX = 0, FPreviousY = 0;
};

template <typename KeyToY>
TPolyline(TBitmap32&, TColor32, KeyToY) -> TPolyline<KeyToY>;
