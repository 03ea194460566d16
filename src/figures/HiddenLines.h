#pragma once
// Hidden-line removal for stacked curves (a floating horizon): curves come
// front to back, each an opaque surface down to the floor, so a point of a
// later curve shows only where it rises above every earlier one at its x.
// Visible stretches end at their crossings with the horizon, found on the
// segment, not at the nearest point. Plain object; any thread.
#include <cstddef>
#include <vector>

class THorizon {
public:
  // X runs from Lower to Upper; the horizon is kept at Columns points.
  THorizon(double Lower, double Upper, std::size_t Columns = 4096);

  // The visible part of the curve (X rising; non-finite values break it),
  // NaN between visible stretches; the curve then joins the horizon.
  void Clip(const std::vector<double>& X, const std::vector<double>& Values,
            std::vector<double>& VisibleX, std::vector<double>& VisibleValues);

  // The horizon's height at X: -infinity where nothing was drawn yet.
  double At(double X) const;

private:
  void Raise(double X1, double V1, double X2, double V2);
  double FLower, FStep;
  std::vector<double> FHeight;
};
