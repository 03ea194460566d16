#pragma once
// Enumerations, small sets and the error type of the charts.
#include <cstdint>
#include <functional>
#include <stdexcept>

enum class TXAxisLabelPosition : uint8_t {
  xalpNone,
  xalpBottomInside,
  xalpBottomOutside,
  xalpTopInside,
  xalpTopOutside
};
enum class TYAxisLabelPosition : uint8_t { yalpNone, yalpLeftInside, yalpLeftOutside };
enum class TYAxisStyle : uint8_t { yasLinear2, yasLinear10, yasLog };
enum class TXAxisStyle : uint8_t { xasTime, xasFrequencyLinear, xasFrequencyLogarithmic };
enum class TDomainType : uint8_t { dtTimeDomain, dtFrequencyDomain, dtCustom };
enum class TTimeDomainType : uint8_t { tdtTime, tdtPower };
enum class TFrequencyDomainType : uint8_t {
  fdtMagnitude,
  fdtTimeMag,
  fdtPhase,
  fdtGroupDelay,
  fdtReal,
  fdtImaginary
};
enum class TDrawingStyle : uint8_t { dsComplete, dsFast, dsNone };
enum class TMouseOperation : uint8_t { moDrag, moZoom, moAxis, moMarker };
enum class TChartOption : uint8_t { coSincInterpolation };
// What the mouse is doing; the interaction layer sets it, the painter reads
// the zoom gesture from it.
enum class TChartMouseState : uint8_t { cmsNone, cmsZoom, cmsDrag, cmsMarker };

// A set over a small enumeration, one bit per value.
template <typename Enum>
class TSmallSet {
public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<Enum> Values) {
    for (Enum v : Values)
      FBits |= Bit(v);
  }
  constexpr bool Contains(Enum Value) const { return (FBits & Bit(Value)) != 0; }
  constexpr TSmallSet& Include(Enum Value) {
    FBits |= Bit(Value);
    return *this;
  }
  constexpr TSmallSet& Exclude(Enum Value) {
    FBits &= ~Bit(Value);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TSmallSet&) const = default;

private:
  static constexpr uint32_t Bit(Enum Value) { return 1u << static_cast<uint32_t>(Value); }
  uint32_t FBits = 0;
};

using TMouseOperations = TSmallSet<TMouseOperation>;
using TChartOptions = TSmallSet<TChartOption>;

// A notification; Sender is the object that raised it (a chart or a marker).
using TNotifyEvent = std::function<void(const void* Sender)>;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// A chart operation refused; what() is the fixed message ("Lower>Upper!",
// "ToDo"). The object is left as it was.
class EChartError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
