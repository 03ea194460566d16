// The mouse operations on a chart, driven by plain events without a window:
// the zoom rectangle and its three reset directions, the right-button pan,
// the axis-strip drags, markers, the double click and the cursor choice.
// The chart is set up as the main window sets up its charts (443 x 208,
// moDrag + moZoom + moAxis) unless a test says otherwise.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChartFixtures.h"
#include "chart/ChartInteraction.h"

namespace {

using enum TShiftStateItem;

constexpr TShiftState kLeft{ssLeft};
constexpr TShiftState kRight{ssRight};

TShiftState With(TShiftState Shift, TShiftStateItem Item) {
  return Shift.Include(Item);
}

class Gestures : public testing::Test {
protected:
  Gestures() { ConfigureAsMainWindow(Chart); }

  void Press(TMouseButton Button, TShiftState Shift, TPoint P) {
    Mouse.MouseDown(Button, Shift, P.X, P.Y);
  }
  void Move(TShiftState Shift, TPoint P) { Mouse.MouseMove(Shift, P.X, P.Y); }
  void Release(TMouseButton Button, TShiftState Shift, TPoint P) {
    Mouse.MouseUp(Button, Shift, P.X, P.Y);
  }
  // Press at From, one move to To with the button held, release there.
  void Drag(TMouseButton Button, TPoint From, TPoint To, TShiftState Keys = {}) {
    const TShiftState held = With(Keys, Button == TMouseButton::mbLeft ? ssLeft : ssRight);
    Press(Button, held, From);
    Move(held, To);
    Release(Button, Keys, To);
  }
  void LeftDrag(TPoint From, TPoint To, TShiftState Keys = {}) {
    Drag(TMouseButton::mbLeft, From, To, Keys);
  }
  void Click(TPoint P) { LeftDrag(P, P); }

  void TimeView(TFrame Lower, TFrame Upper) { Chart.XAxis().SetTimeRange(Lower, Upper); }
  void Values(double Lower, double Upper, bool Center) {
    Chart.YAxis().SetCenter(Center);
    Chart.YAxis().SetValueRange(Lower, Upper);
  }
  void MagnitudeView() {
    Chart.SetDomainType(TDomainType::dtFrequencyDomain);
    Chart.SetFrequencyDomainType(TFrequencyDomainType::fdtMagnitude);
  }
  double SamplesPerPixel() const {
    return static_cast<double>(Chart.XAxis().SampleCount()) / Chart.PlotWidth();
  }
  // A point inside the plot, on its x strip (below it), on its y strip.
  TPoint InPlot(int32_t X = 200, int32_t Y = 100) const { return {X, Y}; }
  TPoint OnXStrip(int32_t X = 200) const { return {X, Chart.PlotBottom() + 5}; }
  TPoint OnYStrip(int32_t Y = 100) const { return {Chart.PlotLeft() - 3, Y}; }

  TAudioChart Chart;
  TChartInteraction Mouse{Chart};
};

// --- Zoom rectangle and the three resets -------------------------------------------

TEST_F(Gestures, LeftClickInsideThePlotResetsBothAxes) {
  TimeView(1000, 2000);
  Values(-0.5, 0.5, true);
  Click(InPlot());
  EXPECT_EQ(Chart.XAxis().TimeLower(), 0u);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), 8192u);
  EXPECT_DOUBLE_EQ(Chart.YAxis().ValueLower(), -1.1);
  EXPECT_DOUBLE_EQ(Chart.YAxis().ValueUpper(), 1.1);
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
}

struct TResetCase {
  const char* Name;
  TPoint End; // from (200, 100)
  bool ResetsX, ResetsY;
};
void PrintTo(const TResetCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class ResetGestures : public Gestures, public testing::WithParamInterface<TResetCase> {};

TEST_P(ResetGestures, DirectionChoosesTheAxesWhateverTheDistance) {
  const TResetCase& c = GetParam();
  TimeView(1000, 2000);
  Values(-0.5, 0.5, false);
  const TPoint start = InPlot(200, 100);
  Press(TMouseButton::mbLeft, kLeft, start);
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
  Move(kLeft, c.End);
  EXPECT_EQ(Chart.ZoomStart(), start);
  EXPECT_EQ(Chart.ZoomCurrent(), c.End);
  Release(TMouseButton::mbLeft, {}, c.End);

  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  EXPECT_EQ(Chart.XAxis().TimeLower(), c.ResetsX ? 0u : 1000u);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), c.ResetsX ? 8192u : 2000u);
  EXPECT_DOUBLE_EQ(Chart.YAxis().ValueLower(), c.ResetsY ? -1.1 : -0.5);
  EXPECT_DOUBLE_EQ(Chart.YAxis().ValueUpper(), c.ResetsY ? 1.1 : 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ResetGestures,
    testing::Values(TResetCase{"UpRightResetsY", {300, 40}, false, true},
                    TResetCase{"OnePixelUpRightResetsY", {201, 99}, false, true},
                    TResetCase{"StraightRightResetsY", {300, 100}, false, true},
                    TResetCase{"DownLeftResetsX", {100, 160}, true, false},
                    TResetCase{"StraightDownResetsX", {200, 160}, true, false},
                    TResetCase{"UpLeftResetsBoth", {100, 40}, true, true},
                    TResetCase{"NoMovementResetsBoth", {200, 100}, true, true}),
    [](const testing::TestParamInfo<TResetCase>& Info) { return Info.param.Name; });

TEST_F(Gestures, ZoomRectangleTakesTheValuesAndSamplesUnderItsEdges) {
  // Uncentred, so that both value ends come from the rectangle. The new
  // range needs a longer step label, which moves the plot's left edge: the
  // samples are still those under the columns as the rectangle was drawn.
  Values(-1.1, 1.1, false);
  ASSERT_EQ(Chart.PlotTop(), 0);
  const int32_t left = Chart.PlotLeft();
  const double unitsPerPixel = Chart.YAxis().UnitsPerPixel();
  const double samplesPerPixel = SamplesPerPixel();
  LeftDrag({100, 20}, {200, 80});

  EXPECT_NEAR(Chart.YAxis().ValueLower(), 1.1 - 80 * unitsPerPixel, 1e-12);
  EXPECT_NEAR(Chart.YAxis().ValueUpper(), 1.1 - 20 * unitsPerPixel, 1e-12);
  EXPECT_NE(Chart.PlotLeft(), left) << "the test needs a label of another width";
  EXPECT_EQ(Chart.XAxis().TimeLower(), std::lround((100 - left) * samplesPerPixel));
  EXPECT_EQ(Chart.XAxis().TimeUpper(), std::lround((200 - left) * samplesPerPixel));
}

TEST_F(Gestures, ZoomOnACentredAxisKeepsItSymmetricAboutTheTopValue) {
  const double unitsPerPixel = Chart.YAxis().UnitsPerPixel();
  LeftDrag({100, 20}, {200, 80});
  EXPECT_NEAR(Chart.YAxis().ValueUpper(), 1.1 - 20 * unitsPerPixel, 1e-12);
  EXPECT_NEAR(Chart.YAxis().ValueLower(), -(1.1 - 20 * unitsPerPixel), 1e-12);
}

TEST_F(Gestures, ZoomInAFrequencyViewTakesTheFrequenciesUnderItsEdges) {
  MagnitudeView();
  const double left = Chart.PlotLeft(), width = Chart.PlotWidth();
  LeftDrag({100, 20}, {200, 80});
  // The logarithmic axis from 20 Hz to 20 kHz: f(p) = 20 x 1000^p.
  auto frequencyAt = [&](double Column) { return 20 * std::pow(1000.0, (Column - left) / width); };
  EXPECT_NEAR(Chart.XAxis().FreqLower() / frequencyAt(100), 1, 1e-5);
  EXPECT_NEAR(Chart.XAxis().FreqUpper() / frequencyAt(200), 1, 1e-5);
}

TEST_F(Gestures, ZoomFromLeftOfThePlotStartsAtSampleZero) {
  TimeView(100, 1100);
  const double samplesPerPixel = SamplesPerPixel();
  const int32_t left = Chart.PlotLeft();
  Chart.SetMouseOperations({TMouseOperation::moZoom});
  LeftDrag({left - 100, 20}, {left + 50, 80});
  EXPECT_EQ(Chart.XAxis().TimeLower(), 0u);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), std::lround(50 * samplesPerPixel + 100));
}

TEST_F(Gestures, ZoomStateFollowsOnlyWithAButtonHeld) {
  Press(TMouseButton::mbLeft, kLeft, {100, 20});
  Move({}, {150, 60});
  EXPECT_EQ(Chart.ZoomCurrent(), (TPoint{100, 20}));
  Move(kLeft, {150, 60});
  EXPECT_EQ(Chart.ZoomCurrent(), (TPoint{150, 60}));
}

TEST_F(Gestures, AltStartsAZoomWithoutTheZoomOperation) {
  Chart.SetMouseOperations({});
  Press(TMouseButton::mbLeft, {ssLeft, ssAlt}, InPlot());
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
}

// --- Right-button pan ---------------------------------------------------------------

TEST_F(Gestures, RightDragPansTheContentWithTheMouse) {
  TimeView(1000, 2000);
  Values(-0.5, 0.5, false);
  const double samplesPerPixel = SamplesPerPixel();
  const double unitsPerPixel = Chart.YAxis().UnitsPerPixel();
  Press(TMouseButton::mbRight, kRight, {200, 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsDrag);
  // Right and down: earlier samples and higher values come into view.
  Move(kRight, {250, 120});
  const int64_t c = std::lround(50 * samplesPerPixel);
  EXPECT_EQ(Chart.XAxis().TimeLower(), 1000 - c);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), 2000 - c);
  EXPECT_NEAR(Chart.YAxis().ValueLower(), -0.5 + 20 * unitsPerPixel, 1e-12);
  EXPECT_NEAR(Chart.YAxis().ValueUpper(), 0.5 + 20 * unitsPerPixel, 1e-12);
  EXPECT_EQ(Mouse.AxisDragX(), 250);
  EXPECT_EQ(Mouse.AxisDragY(), 120);
  // Back again: where it started.
  Move(kRight, {200, 100});
  EXPECT_EQ(Chart.XAxis().TimeLower(), 1000u);
  EXPECT_NEAR(Chart.YAxis().ValueUpper(), 0.5, 1e-12);
  Release(TMouseButton::mbRight, {}, {200, 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  EXPECT_EQ(Mouse.AxisDragX(), -1);
  EXPECT_EQ(Mouse.AxisDragY(), -1);
}

TEST_F(Gestures, RightDragWithCtrlStretchesOnlyTheEndOfTheTimeRange) {
  TimeView(1000, 2000);
  const int64_t c = std::lround(50 * SamplesPerPixel());
  Drag(TMouseButton::mbRight, {200, 100}, {250, 100}, {ssCtrl});
  EXPECT_EQ(Chart.XAxis().TimeLower(), 1000u);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), 2000 - c);
}

TEST_F(Gestures, RightDragInAFrequencyViewMovesThreeSpansPerClientWidth) {
  MagnitudeView();
  const double w = Chart.Width();
  // Ten pixels to the right: the view moves down by 1000^(3 x 10 / w).
  Drag(TMouseButton::mbRight, {200, 100}, {210, 100});
  const double f = std::pow(1000.0, -30 / w);
  EXPECT_NEAR(Chart.XAxis().FreqLower() / (20 * f), 1, 1e-5);
  EXPECT_NEAR(Chart.XAxis().FreqUpper() / (20000 * f), 1, 1e-5);
}

TEST_F(Gestures, ARangeTheAxisRefusesLeavesItAndTheReleaseEndsTheDrag) {
  MagnitudeView();
  Press(TMouseButton::mbRight, kRight, {400, 100});
  // Far to the left: the lower end would pass half the sample rate.
  try {
    Move(kRight, {100, 100});
    FAIL() << "no error";
  } catch (const EChartError& error) {
    EXPECT_STREQ(error.what(), "Lower>Upper!");
  }
  EXPECT_DOUBLE_EQ(Chart.XAxis().FreqLower(), 20);
  EXPECT_DOUBLE_EQ(Chart.XAxis().FreqUpper(), 20000);
  Release(TMouseButton::mbRight, {}, {100, 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  EXPECT_EQ(Mouse.AxisDragX(), -1);
}

TEST_F(Gestures, RightButtonWithoutTheDragOperationFallsThroughToZoom) {
  Chart.SetMouseOperations({TMouseOperation::moZoom});
  Press(TMouseButton::mbRight, kRight, InPlot());
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
}

// --- Axis strips --------------------------------------------------------------------

struct TXStripCase {
  const char* Name;
  TFrame Lower, Upper;
  int32_t Pixels; // mouse movement to the right
  bool Ctrl;
  TFrame ExpectedLower, ExpectedUpper; // 0, 0: computed from the shift
};
void PrintTo(const TXStripCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class XStripDrags : public Gestures, public testing::WithParamInterface<TXStripCase> {};

TEST_P(XStripDrags, MoveTheTimeRange) {
  const TXStripCase& c = GetParam();
  TimeView(c.Lower, c.Upper);
  const int64_t shift = std::lround(c.Pixels * SamplesPerPixel());
  const TShiftState keys = c.Ctrl ? TShiftState{ssCtrl} : TShiftState{};
  Press(TMouseButton::mbLeft, With(keys, ssLeft), OnXStrip(200));
  EXPECT_EQ(Mouse.AxisDragX(), 200);
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  Move(With(keys, ssLeft), OnXStrip(200 + c.Pixels));
  Release(TMouseButton::mbLeft, keys, OnXStrip(200 + c.Pixels));

  const bool computed = c.ExpectedLower == 0 && c.ExpectedUpper == 0;
  const int64_t lower = computed ? (c.Ctrl ? c.Lower : c.Lower - shift) : c.ExpectedLower;
  const int64_t upper = computed ? c.Upper - shift : c.ExpectedUpper;
  EXPECT_EQ(Chart.XAxis().TimeLower(), lower);
  EXPECT_EQ(Chart.XAxis().TimeUpper(), upper);
  EXPECT_DOUBLE_EQ(Chart.YAxis().ValueUpper(), 1.1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XStripDrags,
    testing::Values(TXStripCase{"Right", 1000, 2000, 50, false, 0, 0},
                    TXStripCase{"Left", 1000, 2000, -50, false, 0, 0},
                    TXStripCase{"CtrlStretches", 1000, 2000, 50, true, 0, 0},
                    // 50 pixels are 113 samples here: the range stops at sample 0.
                    TXStripCase{"StopsAtTheStartKeepingTheSpan", 100, 1100, 50, false, 0, 1000},
                    // And at the container's end, for the view is limited to it.
                    TXStripCase{"StopsAtTheEndKeepingTheSpan", 7100, 8100, -50, false, 7192, 8192},
                    // A Ctrl drag past the start keeps one sample in view.
                    TXStripCase{"CtrlKeepsOneSample", 1000, 2000, 600, true, 1000, 1001}),
    [](const testing::TestParamInfo<TXStripCase>& Info) { return Info.param.Name; });

TEST_F(Gestures, StripDragsNeedNoButtonAndEndAtTheRelease) {
  TimeView(1000, 2000);
  Press(TMouseButton::mbLeft, kLeft, OnXStrip(200));
  Move({}, OnXStrip(250));
  const TFrame moved = Chart.XAxis().TimeLower();
  EXPECT_LT(moved, 1000u);
  Release(TMouseButton::mbLeft, {}, OnXStrip(250));
  Move({}, OnXStrip(300));
  EXPECT_EQ(Chart.XAxis().TimeLower(), moved);
}

struct TYStripCase {
  const char* Name;
  bool Magnitude, Ctrl;
  int32_t Pixels;                      // downwards
  double LowerPerPixel, UpperPerPixel; // change of each end per pixel, in UnitsPerPixel
};
void PrintTo(const TYStripCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class YStripDrags : public Gestures, public testing::WithParamInterface<TYStripCase> {};

TEST_P(YStripDrags, MoveOrStretchTheValueRange) {
  const TYStripCase& c = GetParam();
  if (c.Magnitude) MagnitudeView();
  Values(c.Magnitude ? -100 : -0.5, c.Magnitude ? 0 : 0.5, false);
  const double lower = Chart.YAxis().ValueLower(), upper = Chart.YAxis().ValueUpper();
  const double unitsPerPixel = Chart.YAxis().UnitsPerPixel();
  const TShiftState keys = c.Ctrl ? TShiftState{ssCtrl} : TShiftState{};
  Press(TMouseButton::mbLeft, With(keys, ssLeft), OnYStrip(100));
  EXPECT_EQ(Mouse.AxisDragY(), 100);
  Move(With(keys, ssLeft), OnYStrip(100 + c.Pixels));
  EXPECT_NEAR(Chart.YAxis().ValueLower(), lower + c.LowerPerPixel * c.Pixels * unitsPerPixel, 1e-9);
  EXPECT_NEAR(Chart.YAxis().ValueUpper(), upper + c.UpperPerPixel * c.Pixels * unitsPerPixel, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YStripDrags,
    testing::Values(TYStripCase{"PanDown", false, false, 10, 1, 1},
                    TYStripCase{"PanUp", false, false, -10, 1, 1},
                    TYStripCase{"CtrlDownWidensTimeViewAtBothEnds", false, true, 10, -1, 1},
                    TYStripCase{"CtrlUpNarrowsTimeView", false, true, -10, -1, 1},
                    TYStripCase{"MagnitudePan", true, false, 10, 1, 1},
                    TYStripCase{"CtrlRaisesOnlyTheMagnitudeFloorTwiceAsFast", true, true, 10, 2,
                                0}),
    [](const testing::TestParamInfo<TYStripCase>& Info) { return Info.param.Name; });

TEST_F(Gestures, BelowAFrequencyPlotNoStripDragStarts) {
  MagnitudeView();
  Press(TMouseButton::mbLeft, kLeft, OnXStrip());
  EXPECT_EQ(Mouse.AxisDragX(), -1);
  EXPECT_EQ(Mouse.AxisDragY(), -1);
  // The press falls through to the zoom gesture instead.
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
}

TEST_F(Gestures, LeftOfThePlotAYStripDragStartsInEveryView) {
  const std::pair<TDomainType, int> views[] = {
      {TDomainType::dtTimeDomain, int(TTimeDomainType::tdtTime)},
      {TDomainType::dtTimeDomain, int(TTimeDomainType::tdtPower)},
      {TDomainType::dtFrequencyDomain, int(TFrequencyDomainType::fdtMagnitude)},
      {TDomainType::dtFrequencyDomain, int(TFrequencyDomainType::fdtPhase)}};
  for (const auto& [domain, view] : views) {
    Chart.SetDomainType(domain);
    if (domain == TDomainType::dtTimeDomain)
      Chart.SetTimeDomainType(TTimeDomainType(view));
    else
      Chart.SetFrequencyDomainType(TFrequencyDomainType(view));
    Press(TMouseButton::mbLeft, kLeft, OnYStrip(77));
    EXPECT_EQ(Mouse.AxisDragY(), 77) << "view " << view;
    EXPECT_EQ(Mouse.AxisDragX(), -1);
    EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
    Release(TMouseButton::mbLeft, {}, OnYStrip(77));
  }
}

TEST_F(Gestures, StripsNeedTheAxisOperation) {
  Chart.SetMouseOperations({TMouseOperation::moZoom});
  Press(TMouseButton::mbLeft, kLeft, OnYStrip());
  EXPECT_EQ(Mouse.AxisDragY(), -1);
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
}

// --- Cursor ---------------------------------------------------------------------------

TEST_F(Gestures, CursorShowsWhichStripIsUnderTheMouse) {
  struct TCase {
    bool Frequency;
    TPoint P;
    TChartCursor Cursor;
  };
  const int32_t below = Chart.PlotBottom() + 5, left = Chart.PlotLeft() - 1;
  const TCase cases[] = {{false, {200, below}, TChartCursor::crSizeWE},
                         {false, {left, 100}, TChartCursor::crSizeNS},
                         {false, {left, below}, TChartCursor::crSizeWE},
                         {false, {200, 100}, TChartCursor::crDefault},
                         {true, {200, below}, TChartCursor::crDefault},
                         {true, {left, below}, TChartCursor::crSizeNS}};
  for (const TCase& c : cases) {
    Chart.SetDomainType(c.Frequency ? TDomainType::dtFrequencyDomain : TDomainType::dtTimeDomain);
    Move({}, c.P);
    EXPECT_EQ(Mouse.Cursor(), c.Cursor) << c.P.X << ", " << c.P.Y;
  }
}

// --- Markers --------------------------------------------------------------------------

class MarkerGestures : public Gestures {
protected:
  MarkerGestures() {
    Chart.SetMouseOperations({TMouseOperation::moMarker});
    Chart.OnMarkerAChanged = [this](const void* Sender) { Log.push_back(Who(Sender) + "A"); };
    Chart.OnMarkerBChanged = [this](const void* Sender) { Log.push_back(Who(Sender) + "B"); };
  }
  std::string Who(const void* Sender) const {
    if (Sender == &Chart) return "chart:";
    if (Sender == &Chart.XAxis().Marker()) return "marker:";
    return "?:";
  }
  int32_t ColumnOfSample(TFrame Sample) const {
    return static_cast<int32_t>(std::lround(Chart.PlotLeft() + Sample / SamplesPerPixel()));
  }
  TAudioChartXAxisMarker& Marker() { return Chart.XAxis().Marker(); }
  std::vector<std::string> Log;
};

TEST_F(MarkerGestures, GrabbingBExchangesTheMarkersAndTheDragMovesA) {
  // A at 0, B at 1000; the press lands one pixel beside B.
  Press(TMouseButton::mbLeft, kLeft, {ColumnOfSample(1000) + 1, 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsMarker);
  EXPECT_EQ(Marker().ValueTimeA(), 1000u);
  EXPECT_EQ(Marker().ValueTimeB(), 0u);
  EXPECT_EQ(Log, (std::vector<std::string>{"chart:A", "chart:B"}));
  Move(kLeft, {ColumnOfSample(3000), 100});
  EXPECT_NEAR(Marker().ValueTimeA(), 3000, SamplesPerPixel());
  EXPECT_EQ(Marker().ValueTimeB(), 0u);
  EXPECT_EQ(Log, (std::vector<std::string>{"chart:A", "chart:B", "marker:A"}));
  Release(TMouseButton::mbLeft, {}, {ColumnOfSample(3000), 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
}

TEST_F(MarkerGestures, GrabbingAChangesNothingUntilTheMove) {
  Marker().SetValueTimeA(4000);
  Log.clear();
  Press(TMouseButton::mbLeft, kLeft, {ColumnOfSample(4000) - 1, 100});
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsMarker);
  EXPECT_EQ(Marker().ValueTimeA(), 4000u);
  EXPECT_TRUE(Log.empty());
  // Dragged left of the plot, A stops at sample 0.
  Move(kLeft, {Chart.PlotLeft() - 40, 100});
  EXPECT_EQ(Marker().ValueTimeA(), 0u);
}

TEST_F(MarkerGestures, APressAwayFromBothPlacesTheNearerOne) {
  struct TCase {
    TFrame Sample;                // under the press
    TFrame ExpectedB;             // what B holds afterwards
    std::vector<std::string> Log; // events before A takes the press
  };
  const TCase cases[] = {{300, 1000, {}},                    // nearer A
                         {1500, 0, {"chart:A", "chart:B"}}}; // nearer B: they trade first
  for (const TCase& c : cases) {
    Marker().SetValueTimeA(0);
    Marker().SetValueTimeB(1000);
    Log.clear();
    const int32_t x = ColumnOfSample(c.Sample);
    Press(TMouseButton::mbLeft, kLeft, {x, 100});
    EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsMarker);
    EXPECT_EQ(Marker().ValueTimeA(), std::lround((x - Chart.PlotLeft()) * SamplesPerPixel()));
    EXPECT_EQ(Marker().ValueTimeB(), c.ExpectedB);
    std::vector<std::string> expected = c.Log;
    expected.push_back("marker:A");
    EXPECT_EQ(Log, expected);
    Release(TMouseButton::mbLeft, {}, {x, 100});
  }
}

TEST_F(MarkerGestures, APressLeftOfThePlotPlacesAAtSampleZero) {
  Marker().SetValueTimeA(500);
  Press(TMouseButton::mbLeft, kLeft, {Chart.PlotLeft() - 2, 100});
  EXPECT_EQ(Marker().ValueTimeA(), 0u);
}

TEST_F(MarkerGestures, AMarkerLeftOfTheViewIsFartherThanAnyColumn) {
  // A at 1500 lies half a view left of 2000 ... 3000, B at 2950 almost a
  // whole view right of the press on the plot's left edge. A's distance
  // from the view's start is taken unsigned, so B counts as the nearer
  // one: the two trade before A takes the press.
  Marker().SetValueTimeA(1500);
  Marker().SetValueTimeB(2950);
  TimeView(2000, 3000);
  Log.clear();
  Press(TMouseButton::mbLeft, kLeft, {Chart.PlotLeft(), 100});
  EXPECT_EQ(Marker().ValueTimeA(), 2000u);
  EXPECT_EQ(Marker().ValueTimeB(), 1500u);
  EXPECT_EQ(Log, (std::vector<std::string>{"chart:A", "chart:B", "marker:A"}));
}

TEST_F(MarkerGestures, FrequencyMarkersFollowTheirAxisStyle) {
  MagnitudeView();
  const double left = Chart.PlotLeft(), width = Chart.PlotWidth();
  // A at 20 Hz, B at 20 kHz: a press at the middle column is nearer B, so
  // the two trade silently, then A takes the frequency under the press.
  const int32_t x = static_cast<int32_t>(std::lround(left + 0.6 * width));
  Press(TMouseButton::mbLeft, kLeft, {x, 100});
  const double p = (x - left) / width;
  EXPECT_NEAR(Marker().ValueFreqA() / (20 * std::pow(1000.0, p)), 1, 1e-5);
  EXPECT_DOUBLE_EQ(Marker().ValueFreqB(), 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"marker:A"}));
  // Linear style: the drag maps columns linearly.
  Chart.XAxis().SetStyle(TXAxisStyle::xasFrequencyLinear);
  const int32_t middle = static_cast<int32_t>(std::lround(left + width / 2));
  Move(kLeft, {middle, 100});
  const double q = (middle - left) / width;
  EXPECT_NEAR(Marker().ValueFreqA(), 20 + q * (20000 - 20), 1e-9);
}

TEST_F(MarkerGestures, GrabbingBInAFrequencyViewRaisesBothEvents) {
  MagnitudeView();
  const double left = Chart.PlotLeft(), width = Chart.PlotWidth();
  Marker().SetValueFreqB(1000);
  Log.clear();
  // 1 kHz lies at log(50) / log(1000) of the width.
  const double column = left + std::log(50.0) / std::log(1000.0) * width;
  Press(TMouseButton::mbLeft, kLeft, {static_cast<int32_t>(std::lround(column)), 100});
  EXPECT_DOUBLE_EQ(Marker().ValueFreqA(), 1000);
  EXPECT_DOUBLE_EQ(Marker().ValueFreqB(), 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"chart:A", "chart:B"}));
}

// --- Double click and the events of the base handling --------------------------------

TEST_F(Gestures, DoubleClickResetsTheMarkersAndSwallowsItsPress) {
  std::vector<std::string> log;
  Mouse.OnDblClick = [&](const void* Sender) {
    log.push_back(Sender == &Chart ? "dblclick" : "?");
  };
  Mouse.OnMouseDown = [&](const void*, TMouseButton, TShiftState, int32_t, int32_t) {
    log.push_back("down");
  };
  Chart.OnMarkerAChanged = [&](const void*) { log.push_back("A"); };
  Chart.OnMarkerBChanged = [&](const void*) { log.push_back("B"); };
  Chart.XAxis().Marker().SetValueTimeA(300);
  Chart.XAxis().Marker().SetValueTimeB(600);
  TimeView(1000, 2000);
  log.clear();

  Mouse.DblClick();
  EXPECT_EQ(log, (std::vector<std::string>{"dblclick", "A", "B"}));
  EXPECT_EQ(Chart.XAxis().Marker().ValueTimeA(), 0u);
  EXPECT_EQ(Chart.XAxis().Marker().ValueTimeB(), 8192u);
  EXPECT_TRUE(Mouse.SkipNextPress());
  // The press that comes with the double click: no zoom, no event.
  Press(TMouseButton::mbLeft, {ssLeft, ssDouble}, InPlot());
  EXPECT_FALSE(Mouse.SkipNextPress());
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  EXPECT_EQ(log.size(), 3u);
  // Nor does its release reset the axes.
  Release(TMouseButton::mbLeft, {}, InPlot());
  EXPECT_EQ(Chart.XAxis().TimeLower(), 1000u);
  // The next press is an ordinary one again.
  Press(TMouseButton::mbLeft, kLeft, InPlot());
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsZoom);
  EXPECT_EQ(log.back(), "down");
}

TEST_F(Gestures, BaseEventsRunAfterThePressAndMoveAndBeforeTheZoomFinishes) {
  TimeView(1000, 2000);
  std::vector<std::string> log;
  auto state = [&] { return std::to_string(int(Chart.MouseState())); };
  Mouse.OnMouseDown = [&](const void* Sender, TMouseButton Button, TShiftState, int32_t X,
                          int32_t Y) {
    EXPECT_EQ(Sender, &Chart);
    EXPECT_EQ(Button, TMouseButton::mbLeft);
    log.push_back("down " + state() + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  Mouse.OnMouseMove = [&](const void*, TShiftState, int32_t, int32_t) {
    log.push_back("move " + std::to_string(Chart.ZoomCurrent().X));
  };
  Mouse.OnMouseUp = [&](const void*, TMouseButton, TShiftState, int32_t, int32_t) {
    log.push_back("up " + state() + " " + std::to_string(Chart.XAxis().TimeLower()));
  };
  LeftDrag({200, 100}, {150, 90});
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 200,100", "move 150", "up 1 1000"}));
  EXPECT_EQ(Chart.XAxis().TimeLower(), 0u);
}

TEST_F(Gestures, AReleaseEndsTheGestureEvenWhenItsHandlerFails) {
  Mouse.OnMouseUp = [](const void*, TMouseButton, TShiftState, int32_t, int32_t) {
    throw EChartError("Lower>Upper!");
  };
  Press(TMouseButton::mbLeft, kLeft, InPlot());
  EXPECT_THROW(Release(TMouseButton::mbLeft, {}, InPlot()), EChartError);
  EXPECT_EQ(Chart.MouseState(), TChartMouseState::cmsNone);
  EXPECT_EQ(Mouse.AxisDragX(), -1);
}

} // namespace
