// The chart's state and layout rules, without painting.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChartFixtures.h"

using testing::ElementsAre;

namespace {

// Runs Action and returns the message of the EChartError it throws.
template <typename Action>
std::string ErrorOf(Action&& A) {
  try {
    A();
  } catch (const EChartError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ChartProperties, InitialStateAsConstructed) {
  TAudioChart c;
  EXPECT_EQ(c.Width(), 100);
  EXPECT_EQ(c.PlotWidth(), 100);
  EXPECT_EQ(c.PlotHeight(), 100);
  EXPECT_EQ(c.DrawingStyle(), TDrawingStyle::dsFast);
  EXPECT_EQ(c.ActiveChannel(), -1);
  EXPECT_EQ(c.ActiveChannelColor32(), 0xFFFF88CCu);
  EXPECT_EQ(c.ActiveChannelColor(), 0xCC88FF);
  EXPECT_EQ(c.RectColor32(), 0xFFFFFFFFu);
  EXPECT_EQ(c.FontQuality(), 2);
  EXPECT_EQ(c.XAxis().TimeUpper(), 8192u);
  EXPECT_EQ(c.XAxis().SampleCount(), 8192u);
  EXPECT_EQ(c.XAxis().TimeGranularity(), 512u);
  EXPECT_EQ(c.XAxis().ColorLight32(), 0x40FFFFFFu);
  EXPECT_EQ(c.XAxis().ColorDark32(), 0x80FFFFFFu);
  EXPECT_EQ(c.YAxis().ValueSpan(), 30);
  EXPECT_DOUBLE_EQ(c.YAxis().UnitsPerPixel(), 0.3);
  EXPECT_EQ(c.YAxis().ZeroFraction(), 0.5);
  EXPECT_EQ(c.XAxis().Marker().ValueTimeB(), 1000u);
  EXPECT_EQ(c.XAxis().Marker().ColorMarkerA32(), 0xFFFF0000u);
  EXPECT_EQ(c.XAxis().Marker().RangeBarColor32(), 0u);
}

TEST(ChartProperties, ActiveChannelIsClampedAtMinusOne) {
  TAudioChart c;
  const struct {
    int32_t Write, Read;
  } cases[] = {{-7, -1}, {3, 3}, {-1, -1}, {INT32_MIN, -1}, {0, 0}};
  for (const auto& w : cases) {
    c.SetActiveChannel(w.Write);
    EXPECT_EQ(c.ActiveChannel(), w.Read) << w.Write;
  }
}

TEST(ChartProperties, ColourWritesKeepTheAlphaAndReadBackAsDesktopColours) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  x.SetColorLight(0x123456);
  EXPECT_EQ(x.ColorLight32(), 0x40563412u);
  EXPECT_EQ(x.ColorLight(), 0x123456);
  x.SetAlphaLight(200);
  EXPECT_EQ(x.ColorLight32(), 0xC8563412u);
  x.SetColorDark(SystemColor::clBtnShadow); // resolved when written
  EXPECT_EQ(x.ColorDark32(), 0x80808080u);
  c.SetActiveChannelColor(0x0000FF);
  c.SetActiveChannelAlpha(0x40);
  EXPECT_EQ(c.ActiveChannelColor32(), 0x40FF0000u);
  c.SetRectAlpha(10);
  c.SetRectColor(0x00FF00);
  EXPECT_EQ(c.RectColor32(), 0x0A00FF00u);
}

TEST(ChartProperties, WhichWritesRepaintAndWhichRebuildTheBackground) {
  TAudioChart c;
  c.PaintBuffer();
  ASSERT_FALSE(c.BackgroundDirty());
  struct Case {
    const char* Name;
    std::function<void()> Write;
    bool Repaints, Dirties;
  };
  const std::vector<Case> cases = {
      {"DrawingStyle", [&] { c.SetDrawingStyle(TDrawingStyle::dsComplete); }, false, false},
      {"ActiveChannelColor", [&] { c.SetActiveChannelColor(0x010203); }, false, false},
      {"ActiveChannel", [&] { c.SetActiveChannel(2); }, true, false},
      {"Blend", [&] { c.SetBlend(true); }, true, false},
      {"BlendAlpha", [&] { c.SetBlendAlpha(100); }, true, true},
      {"FontAlpha", [&] { c.SetFontAlpha(100); }, true, true},
      {"Hue", [&] { c.SetHue(0); }, true, true},
      {"Color", [&] { c.SetColor(0x123456); }, true, true},
      {"RectColor", [&] { c.SetRectColor(0x123456); }, true, false},
      {"Marker.Visible", [&] { c.XAxis().Marker().SetVisible(true); }, true, false},
      {"XAxis.Overview", [&] { c.XAxis().SetOverview(false); }, true, true},
      {"Margin.Top", [&] { c.Margin().SetTop(3); }, true, true},
      {"YAxis.LimitLower", [&] { c.YAxis().SetLimitLower(-20); }, false, false},
  };
  for (const Case& w : cases) {
    c.PaintBuffer();
    const uint64_t before = c.InvalidateCount();
    w.Write();
    EXPECT_EQ(c.InvalidateCount() > before, w.Repaints) << w.Name;
    EXPECT_EQ(c.BackgroundDirty(), w.Dirties) << w.Name;
  }
}

TEST(ChartLayout, MainWindowCharts) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  // The pages' charts step their y axis automatically; the layout follows
  // at the next resize.
  c.YAxis().SetAutoGranularity(true);
  c.Resize(443, 208);
  // Labels below: the font's 8 pixels and 2 more come off the bottom.
  EXPECT_EQ(c.PlotTop(), 0);
  EXPECT_EQ(c.PlotBottom(), 208 - 10);
  EXPECT_EQ(c.PlotHeight(), 198);
  // Labels on the left: room for "+0.2" and the unit (none until a view
  // preset gives one) in the font, then 2 pixels.
  EXPECT_EQ(c.YAxis().ValueGranularity(), 0.2);
  TBitmap32 measure;
  measure.SetFont(c.Font());
  EXPECT_EQ(c.PlotLeft(), measure.TextWidth("+0.2") + 2);
  c.YAxis().SetLabelUnit(" ");
  EXPECT_EQ(c.PlotLeft(), measure.TextWidth("+0.2 ") + 2);
  EXPECT_EQ(c.PlotRight(), 443);
  EXPECT_EQ(c.PlotWidth(), 443 - c.PlotLeft());
  EXPECT_DOUBLE_EQ(c.XAxis().PixelsPerSample(), c.PlotWidth() / 8192.0);
  EXPECT_DOUBLE_EQ(c.YAxis().UnitsPerPixel(), 2.2 / 198);
  EXPECT_EQ(c.XAxis().TimeGranularity(), 800u);

  // Margins move the plot and nothing else.
  const int32_t left = c.PlotLeft();
  c.Margin().SetLeft(10);
  c.Margin().SetRight(7);
  c.Margin().SetTop(4);
  c.Margin().SetBottom(5);
  EXPECT_EQ(c.PlotLeft(), left + 10);
  EXPECT_EQ(c.PlotRight(), 443 - 7);
  EXPECT_EQ(c.PlotTop(), 4);
  EXPECT_EQ(c.PlotBottom(), 208 - 5 - 10);
}

TEST(ChartLayout, LabelPositionsOfTheXAxis) {
  TAudioChart c;
  c.Resize(200, 100);
  const int32_t h = c.Font().Height;
  const struct {
    TXAxisLabelPosition Position;
    int32_t Top, Bottom;
  } cases[] = {{TXAxisLabelPosition::xalpNone, 0, 100},
               {TXAxisLabelPosition::xalpBottomInside, 0, 100},
               {TXAxisLabelPosition::xalpBottomOutside, 0, 100 - h - 2},
               {TXAxisLabelPosition::xalpTopInside, 0, 100},
               {TXAxisLabelPosition::xalpTopOutside, h + 2, 100}};
  for (const auto& p : cases) {
    c.XAxis().SetLabelPosition(p.Position);
    EXPECT_EQ(c.PlotTop(), p.Top) << static_cast<int>(p.Position);
    EXPECT_EQ(c.PlotBottom(), p.Bottom) << static_cast<int>(p.Position);
    EXPECT_DOUBLE_EQ(c.YAxis().UnitsPerPixel(), 30.0 / (p.Bottom - p.Top));
  }
}

TEST(TimeRange, OrderLimitAndStoredState) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  EXPECT_EQ(ErrorOf([&] { x.SetTimeRange(10, 5); }), "Lower>Upper!");
  EXPECT_EQ(x.TimeLower(), 0u);
  EXPECT_EQ(x.TimeUpper(), 8192u);

  x.SetMaximumTimeLimit(true);
  x.SetTimeRange(0, 10000);
  EXPECT_EQ(x.TimeUpper(), 8192u);
  x.SetTimeUpper(9000);
  EXPECT_EQ(x.TimeUpper(), 8192u);

  x.SetTimeRange(100, 4196);
  EXPECT_EQ(x.SampleCount(), 4096u);
  EXPECT_FLOAT_EQ(x.TimeZeroPosition(), -100.0f / 4096);
  // The limit switched on pulls the upper end in.
  x.SetMaximumTimeLimit(false);
  x.SetTimeUpper(9000);
  EXPECT_EQ(x.TimeUpper(), 9000u);
  x.SetMaximumTimeLimit(true);
  EXPECT_EQ(x.TimeUpper(), 8192u);
}

TEST(TimeRange, ViewsPastTwoToThe32Samples) {
  // No container is linked, so the lengths cost no storage.
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  constexpr TFrame kStart = TFrame{1} << 32;
  x.SetMaximumTime(3 * kStart);
  x.SetTimeRange(kStart, kStart + 8192);
  EXPECT_EQ(x.TimeLower(), kStart);
  EXPECT_EQ(x.TimeUpper(), kStart + 8192);
  EXPECT_EQ(x.SampleCount(), 8192);
  EXPECT_EQ(x.TimeZeroPosition(), -524288.0f); // -2^32 / 8192
  x.Marker().SetValueTimeA(kStart + 100);
  EXPECT_EQ(x.Marker().ValueTimeA(), kStart + 100);
  x.Marker().SetValueTimeB(4 * kStart);
  EXPECT_EQ(x.Marker().ValueTimeB(), 3 * kStart); // not past the whole range
  // Negative ends are taken as sample 0.
  x.SetTimeRange(-10, 100);
  EXPECT_EQ(x.TimeLower(), 0);
  c.PaintBuffer();
}

TEST(TimeRange, ZeroSpanDividesByNothing) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  x.SetTimeRange(300, 300);
  EXPECT_EQ(x.SampleCount(), 0u);
  EXPECT_EQ(x.TimeGranularity(), 1u);
  EXPECT_EQ(x.SampleCountReciprocal(), 0);
  EXPECT_EQ(x.PixelsPerSample(), 0);
  EXPECT_EQ(x.SamplesPerPixel(), 1);
  EXPECT_EQ(x.TimeZeroPosition(), 0);
  x.SetAutoGranularity(true);
  EXPECT_EQ(x.TimeGranularity(), 1u);
  c.PaintBuffer(); // the grid of an empty range draws nothing and divides by nothing
}

TEST(TimeRange, GranularityWritesAndAutomaticSteps) {
  TAudioChart c;
  c.Resize(443, 208);
  TAudioChartXAxis& x = c.XAxis();
  x.SetTimeGranularity(0);
  EXPECT_EQ(x.TimeGranularity(), 512u);
  x.SetTimeGranularity(1000);
  EXPECT_EQ(x.TimeGranularity(), 1000u);
  x.SetAutoGranularity(true);
  EXPECT_EQ(x.TimeGranularity(), 800u);
  x.SetTimeGranularity(100); // ignored while automatic
  EXPECT_EQ(x.TimeGranularity(), 800u);
  const struct {
    TFrame Lower, Upper, Step;
  } cases[] = {{0, 100, 10}, {1000, 1050, 5}, {0, 1000000, 100000}, {5, 5, 1}};
  for (const auto& r : cases) {
    x.SetTimeRange(r.Lower, r.Upper);
    EXPECT_EQ(x.TimeGranularity(), r.Step) << r.Lower << " ... " << r.Upper;
  }
}

TEST(FrequencyRange, ClampedToLowestFrequencyAndNyquist) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  x.SetLowestFrequency(20);
  x.SetFrequencyRange(10, 30000);
  EXPECT_EQ(x.FreqLower(), 20);
  EXPECT_EQ(x.FreqUpper(), 22050);
  EXPECT_EQ(ErrorOf([&] { x.SetFrequencyRange(30000, 40000); }), "Lower>Upper!");
  EXPECT_EQ(x.FreqLower(), 20);
  EXPECT_EQ(x.FreqUpper(), 22050);
  x.SetFreqUpper(1e9);
  EXPECT_EQ(x.FreqUpper(), 22050);
  x.SetFreqLower(1);
  EXPECT_EQ(x.FreqLower(), 20);
  // Raising the floor above the view pulls the lower end up.
  x.SetLowestFrequency(50);
  EXPECT_EQ(x.FreqLower(), 50);
  EXPECT_DOUBLE_EQ(x.FrequencySpan(), 22000);
}

TEST(FrequencyRange, MappingFollowsEveryWrite) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  const struct { double Lower, Upper; } ranges[] = {{20, 20000}, {100, 1000}, {5.383, 22050}};
  for (const auto& r : ranges) {
    x.SetFrequencyRange(r.Lower, r.Upper);
    EXPECT_NEAR(x.FrequencyToPosition(static_cast<float>(r.Lower)), 0, 1e-6);
    EXPECT_NEAR(x.FrequencyToPosition(static_cast<float>(r.Upper)), 1, 1e-6);
    const double mean = std::sqrt(r.Lower * r.Upper);
    EXPECT_NEAR(x.PositionToFrequency(0.5f), mean, mean * 1e-6);
  }
}

TEST(ValueRange, CentredAxisStaysSymmetric) {
  TAudioChart c;
  TAudioChartYAxis& y = c.YAxis();
  y.SetValueRange(-1, 1);
  y.SetCenter(true);
  y.SetValueRange(-3, 2);
  EXPECT_EQ(y.ValueLower(), -2);
  EXPECT_EQ(y.ValueUpper(), 2);
  y.SetValueUpper(4);
  EXPECT_EQ(y.ValueLower(), -4);
  EXPECT_EQ(y.ValueUpper(), 4);
  // A negative upper end is mirrored.
  y.SetValueRange(-6, -3);
  EXPECT_EQ(y.ValueLower(), -3);
  EXPECT_EQ(y.ValueUpper(), 3);
  EXPECT_EQ(ErrorOf([&] { y.SetValueRange(1, -1); }), "Lower>Upper!");
  EXPECT_EQ(y.ValueUpper(), 3);
}

TEST(ValueRange, CentringAnAsymmetricRangeMirrorsItsLowerEnd) {
  TAudioChart c;
  TAudioChartYAxis& y = c.YAxis();
  y.SetValueRange(-144, 10);
  y.SetCenter(true);
  EXPECT_EQ(y.ValueUpper(), 144);
  EXPECT_EQ(y.ValueLower(), -144);
  EXPECT_EQ(y.ZeroFraction(), 0.5);
}

TEST(ValueRange, RangeWidensTheLimitsAndLimitsClipTheRange) {
  TAudioChart c;
  TAudioChartYAxis& y = c.YAxis();
  y.SetValueRange(-20, 30);
  EXPECT_EQ(y.LimitLower(), -20);
  EXPECT_EQ(y.LimitUpper(), 30);
  y.SetLimits(-1, 1);
  EXPECT_EQ(y.ValueLower(), -1);
  EXPECT_EQ(y.ValueUpper(), 1);

  const struct {
    double Lower, Upper;           // range before
    double LimitLower, LimitUpper; // limits written
    double NewLower, NewUpper;     // range after
  } cases[] = {
      {-1, 1, -0.5, 0.5, -0.5, 0.5}, // both ends clipped
      {-1, 1, -0.5, 2, -0.5, 1},     // the lower end only
      {-1, 1, -2, 0.5, -1, 0.5},     // the upper end only
      {-1, 1, -2, 2, -1, 1},         // inside: untouched
  };
  for (const auto& w : cases) {
    y.SetLimits(-100, 100);
    y.SetValueRange(w.Lower, w.Upper);
    y.SetLimits(w.LimitLower, w.LimitUpper);
    EXPECT_EQ(y.ValueLower(), w.NewLower) << w.LimitLower << " ... " << w.LimitUpper;
    EXPECT_EQ(y.ValueUpper(), w.NewUpper) << w.LimitLower << " ... " << w.LimitUpper;
    EXPECT_EQ(y.LimitLower(), w.LimitLower);
    EXPECT_EQ(y.LimitUpper(), w.LimitUpper);
  }
}

TEST(ValueRange, ZeroSpanGivesTheFallbacks) {
  TAudioChart c;
  TAudioChartYAxis& y = c.YAxis();
  y.SetAutoGranularity(true);
  y.SetValueRange(5, 5);
  EXPECT_EQ(y.ValueSpan(), 0);
  EXPECT_EQ(y.ValueGranularity(), 0.1);
  EXPECT_EQ(y.ZeroFraction(), 0.5);
  EXPECT_EQ(y.UnitsPerPixel(), 0);
  EXPECT_EQ(y.PixelsPerUnit(), 0);
  c.PaintBuffer();
}

TEST(ValueRange, AutomaticStepFollowsTheRangeAndTheStyle) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  TAudioChartYAxis& y = c.YAxis();
  y.SetAutoGranularity(true);
  EXPECT_EQ(y.ValueGranularity(), 0.2);
  y.SetCenter(false);
  y.SetValueRange(-144, 10);
  EXPECT_EQ(y.ValueGranularity(), 20);
  y.SetStyle(TYAxisStyle::yasLinear2);
  EXPECT_EQ(y.ValueGranularity(), 16); // 2^(7-3) x Round(154 / 128)
  y.SetValueGranularity(3);            // ignored while automatic
  EXPECT_EQ(y.ValueGranularity(), 16);
}

TEST(ViewPresets, TheEightPresetsAsCreated) {
  TAudioChart c;
  TDomainSettings& s = c.Settings();
  const struct {
    const char* Name;
    TDomainSetting& Preset;
    bool Center;
    const char *XUnit, *YUnit;
    double Lower, Upper;
    TYAxisStyle YStyle;
    TXAxisStyle XStyle;
  } presets[] = {
      {"Time", s.Time(), true, " ", " ", -1, 1, TYAxisStyle::yasLinear2, TXAxisStyle::xasTime},
      {"Power", s.Power(), false, " ", "dB", -144, 10, TYAxisStyle::yasLinear10,
       TXAxisStyle::xasTime},
      {"Magnitude", s.Magnitude(), false, "Hz", "dB", -144, 10, TYAxisStyle::yasLinear10,
       TXAxisStyle::xasFrequencyLogarithmic},
      {"Phase", s.Phase(), true, "Hz", "\u00B0", -180, 180, TYAxisStyle::yasLinear10,
       TXAxisStyle::xasFrequencyLogarithmic},
      {"Real", s.Real(), true, "Hz", " ", -1, 1, TYAxisStyle::yasLinear2,
       TXAxisStyle::xasFrequencyLogarithmic},
      {"Imaginary", s.Imaginary(), true, "Hz", " ", -1, 1, TYAxisStyle::yasLinear2,
       TXAxisStyle::xasFrequencyLogarithmic},
      {"GroupDelay", s.GroupDelay(), false, "", "", 0, 0, TYAxisStyle::yasLinear2,
       TXAxisStyle::xasTime},
      {"TimeMagnitude", s.TimeMagnitude(), false, "Hz", "dB", -144, 10, TYAxisStyle::yasLinear10,
       TXAxisStyle::xasFrequencyLogarithmic},
  };
  for (const auto& p : presets) {
    SCOPED_TRACE(p.Name);
    EXPECT_EQ(p.Preset.Center(), p.Center);
    EXPECT_EQ(p.Preset.XLabelUnit(), p.XUnit);
    EXPECT_EQ(p.Preset.YLableUnit(), p.YUnit);
    EXPECT_EQ(p.Preset.YLower(), p.Lower);
    EXPECT_EQ(p.Preset.YLimitLower(), p.Lower);
    EXPECT_EQ(p.Preset.YUpper(), p.Upper);
    EXPECT_EQ(p.Preset.YLimitUpper(), p.Upper);
    EXPECT_EQ(p.Preset.YStyle(), p.YStyle);
    EXPECT_EQ(p.Preset.XStyle(), p.XStyle);
  }
}

TEST(ViewPresets, TimePowerTimeRestoresTheTimeViewExactly) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.Settings().Time().Store();
  TAudioChartYAxis& y = c.YAxis();
  TAudioChartXAxis& x = c.XAxis();
  y.SetValueRange(-0.5, 0.5);
  x.SetTimeRange(100, 2100);
  struct State {
    double Lower, Upper, LimitLower, LimitUpper;
    bool Center;
    TYAxisStyle Style;
    std::string YUnit, XUnit;
    bool operator==(const State&) const = default;
  };
  auto state = [&] {
    return State{y.ValueLower(), y.ValueUpper(), y.LimitLower(), y.LimitUpper(),
                 y.Center(),     y.Style(),      y.LabelUnit(),  x.LabelUnit()};
  };
  const State time = state();

  c.SetTimeDomainType(TTimeDomainType::tdtPower);
  EXPECT_EQ(state(), (State{-144, 10, -144, 10, false, TYAxisStyle::yasLinear10, "dB", " "}));
  EXPECT_EQ(x.TimeLower(), 100u);
  EXPECT_EQ(x.TimeUpper(), 2100u);
  y.SetValueRange(-100, 0); // a change of the power view stays with it

  c.SetTimeDomainType(TTimeDomainType::tdtTime);
  EXPECT_EQ(state(), time);
  EXPECT_EQ(x.TimeLower(), 100u);
  EXPECT_EQ(x.TimeUpper(), 2100u);

  c.SetTimeDomainType(TTimeDomainType::tdtPower);
  EXPECT_EQ(y.ValueLower(), -100);
  EXPECT_EQ(y.ValueUpper(), 0);
}

TEST(ViewPresets, DomainTypeSwitchesTheAxisStyle) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.SetDomainType(TDomainType::dtFrequencyDomain);
  EXPECT_EQ(c.XAxis().Style(), TXAxisStyle::xasFrequencyLogarithmic);
  EXPECT_EQ(c.XAxis().LabelUnit(), "Hz");
  EXPECT_EQ(c.YAxis().LabelUnit(), "dB");
  EXPECT_EQ(c.YAxis().ValueLower(), -144);
  c.SetFrequencyDomainType(TFrequencyDomainType::fdtPhase);
  EXPECT_EQ(c.YAxis().ValueUpper(), 180);
  EXPECT_EQ(c.YAxis().LabelUnit(), "\u00B0");
  EXPECT_TRUE(c.YAxis().Center());
  // The style setter alone moves the family and exchanges no preset.
  c.XAxis().SetStyle(TXAxisStyle::xasTime);
  EXPECT_EQ(c.DomainType(), TDomainType::dtTimeDomain);
  EXPECT_EQ(c.YAxis().ValueUpper(), 180);
  // A custom view applies no preset and shows a logarithmic axis.
  c.SetDomainType(TDomainType::dtCustom);
  EXPECT_EQ(c.XAxis().Style(), TXAxisStyle::xasFrequencyLogarithmic);
  EXPECT_EQ(c.DomainType(), TDomainType::dtFrequencyDomain);
  EXPECT_EQ(c.YAxis().ValueUpper(), 180);
}

TEST(Markers, ValuesAreClampedAndPullTheViewAlong) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  TAudioChartXAxisMarker& m = x.Marker();
  std::vector<std::string> events;
  c.OnMarkerAChanged = [&](const void* Sender) {
    events.push_back(Sender == &m ? "A" : "A from elsewhere");
  };
  c.OnMarkerBChanged = [&](const void* Sender) {
    events.push_back(Sender == &m ? "B" : "B from elsewhere");
  };
  m.SetValueTimeA(9000);
  EXPECT_EQ(m.ValueTimeA(), 8192u);
  x.SetTimeRange(200, 400);
  m.SetValueTimeA(100);
  EXPECT_EQ(x.TimeLower(), 100u);
  EXPECT_EQ(x.TimeUpper(), 400u);
  m.SetValueTimeB(1000); // unchanged: no event
  m.SetValueTimeB(5000);
  EXPECT_EQ(x.TimeUpper(), 5000u);
  EXPECT_THAT(events, ElementsAre("A", "A", "B"));
}

TEST(Markers, FrequencyMarkersAndTheOrderOfTheirEvents) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  TAudioChartXAxisMarker& m = x.Marker();
  x.SetLowestFrequency(10);
  std::vector<double> seen;
  c.OnMarkerAChanged = [&](const void*) { seen.push_back(m.ValueFreqA()); };
  c.OnMarkerBChanged = [&](const void*) { seen.push_back(m.ValueFreqB()); };
  m.SetValueFreqA(5); // below the floor
  EXPECT_EQ(m.ValueFreqA(), 10);
  EXPECT_EQ(x.FreqLower(), 10);
  m.SetValueFreqB(30000); // beyond Nyquist; B's event sees the old value
  EXPECT_EQ(m.ValueFreqB(), 22050);
  EXPECT_EQ(x.FreqUpper(), 22050);
  EXPECT_THAT(seen, ElementsAre(10, 20000));
}

TEST(Markers, ResetAndExtendRange) {
  TAudioChart c;
  TAudioChartXAxis& x = c.XAxis();
  TAudioChartXAxisMarker& m = x.Marker();
  int events = 0;
  c.OnMarkerAChanged = c.OnMarkerBChanged = [&](const void*) { ++events; };
  m.SetValueTimeA(3000);
  m.SetValueTimeB(4000);
  x.SetTimeRange(3500, 3600);
  m.SetExtendRange(true);
  EXPECT_EQ(x.TimeLower(), 3000u);
  EXPECT_EQ(x.TimeUpper(), 4000u);
  events = 0;
  m.ResetMarkers();
  EXPECT_EQ(m.ValueTimeA(), 0u);
  EXPECT_EQ(m.ValueTimeB(), 8192u);
  EXPECT_EQ(events, 2);
  x.SetStyle(TXAxisStyle::xasFrequencyLogarithmic);
  x.SetLowestFrequency(0.01);
  m.ResetMarkers();
  EXPECT_EQ(m.ValueFreqA(), 0.01);
  EXPECT_EQ(m.ValueFreqB(), 22050);
}

TEST(Markers, ColourWritesCompareWithTheOpaqueWord) {
  TAudioChart c;
  TAudioChartXAxisMarker& m = c.XAxis().Marker();
  m.SetAlphaMarkerA(0x80);
  EXPECT_EQ(m.ColorMarkerA32(), 0x80FF0000u);
  m.SetColorMarkerA(0xFF0000); // blue
  EXPECT_EQ(m.ColorMarkerA32(), 0x800000FFu);
  m.SetRangeBarColor(0x00FF00);
  EXPECT_EQ(m.RangeBarColor32(), 0x0000FF00u); // the fill's alpha stays 0
  m.SetRangeBarAlpha(0x40);
  EXPECT_EQ(m.RangeBarColor32(), 0x4000FF00u);
  EXPECT_EQ(m.RangeBarColor(), 0x00FF00);
}

TEST(ResetAxes, FullRangesOfBothAxes) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.YAxis().SetValueRange(-0.1, 0.1);
  c.XAxis().SetTimeRange(10, 20);
  c.ResetAxes();
  EXPECT_EQ(c.YAxis().ValueLower(), -1.1);
  EXPECT_EQ(c.YAxis().ValueUpper(), 1.1);
  EXPECT_EQ(c.XAxis().TimeLower(), 0u);
  EXPECT_EQ(c.XAxis().TimeUpper(), 8192u);
  c.SetDomainType(TDomainType::dtFrequencyDomain);
  c.XAxis().SetFrequencyRange(100, 200);
  c.XAxis().SetLowestFrequency(5);
  c.ResetAxes();
  EXPECT_EQ(c.XAxis().FreqLower(), 5);
  EXPECT_EQ(c.XAxis().FreqUpper(), 22050);
}

TEST(FitToData, TimeSamplesAndMagnitudes) {
  TAudioChart c;
  EXPECT_EQ(ErrorOf([&] { c.XAxis().FitToData(); }), "ToDo");

  TTimeDomain time;
  time.Channels().Add();
  time.Channels().Add().SetVisible(false); // hidden channels count too
  time.SetMaximumTime(4);
  time.Channels().Items(0).ChannelData = {0.1f, 0.5f, -0.25f, 0.2f};
  time.Channels().Items(1).ChannelData = {0.0f, 0.0f, 0.0f, 0.75f};
  c.SetTimeDomain(&time);
  c.YAxis().FitToData();
  EXPECT_EQ(c.YAxis().ValueLower(), -0.25);
  EXPECT_EQ(c.YAxis().ValueUpper(), 0.75);
  EXPECT_EQ(c.YAxis().LimitLower(), -0.25);

  TFrequencyDomain frequency;
  frequency.Channels().Add();
  frequency.SetFFTSize(16); // 9 magnitudes; bins 2 ... 6 and bin 1 count
  frequency.Channels().Items(0).Magnitude = {99, -10, -20, -30, 5, -40, -50, 99, 99};
  c.SetFrequencyDomain(&frequency);
  c.SetDomainType(TDomainType::dtFrequencyDomain);
  c.YAxis().FitToData();
  EXPECT_EQ(c.YAxis().ValueLower(), -50);
  EXPECT_EQ(c.YAxis().ValueUpper(), 5);
  c.SetTimeDomain(nullptr);
}

} // namespace
