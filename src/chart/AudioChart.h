#pragma once
// A chart of one time container (time and power views) or one frequency
// container (magnitude, phase, real, imaginary, group-delay and
// time-magnitude views): its axes, presets, markers, layout and the display
// buffer it paints into. The widget that shows it forwards resizes and
// paint requests and shows Buffer(); the mouse operations change it through
// the axes and the gesture state below.
//
// Threads: everything here runs on the window thread, except the
// IDomainObserver calls, which may come from the audio thread while a
// measurement grows a container. Those only record the change in atomics;
// ApplyDomainChanges, called by the window from a ~30 Hz timer and by every
// repaint, applies it. Painting reads only the samples a time container
// calls Readable (acquire): those the measurement has published as written,
// in storage it never moves (reserved before it starts).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chart/Bitmap32.h"
#include "chart/ChartAxes.h"
#include "chart/ChartMargin.h"
#include "chart/ChartMarker.h"
#include "chart/ChartTypes.h"
#include "chart/DomainSettings.h"
#include "chart/Font.h"
#include "signal/Domain.h"

class TAudioChart;
struct TPlotGeometry;

// Raised last in every repaint with the finished display buffer.
using TPaintEvent = std::function<void(TAudioChart& Sender, TBitmap32& Buffer)>;

class TAudioChart : public IDomainObserver {
public:
  TAudioChart();
  ~TAudioChart() override;
  TAudioChart(const TAudioChart&) = delete;
  TAudioChart& operator=(const TAudioChart&) = delete;

  TAudioChartXAxis& XAxis() { return *FXAxis; }
  const TAudioChartXAxis& XAxis() const { return *FXAxis; }
  TAudioChartYAxis& YAxis() { return *FYAxis; }
  const TAudioChartYAxis& YAxis() const { return *FYAxis; }
  TAudioChartMargin& Margin() { return *FMargin; }
  TDomainSettings& Settings() { return *FSettings; }

  // The containers shown. Linking one attaches the chart to it (a time
  // container hands over its length); the previous one is detached.
  TTimeDomain* TimeDomain() const { return FTimeDomain.load(std::memory_order_acquire); }
  void SetTimeDomain(TTimeDomain* Value);
  TFrequencyDomain* FrequencyDomain() const {
    return FFrequencyDomain.load(std::memory_order_acquire);
  }
  void SetFrequencyDomain(TFrequencyDomain* Value);

  // The view. Each change stores the current view's preset and applies the
  // new one's.
  TDomainType DomainType() const { return FDomainType; }
  void SetDomainType(TDomainType Value);
  TTimeDomainType TimeDomainType() const { return FTimeDomainType; }
  void SetTimeDomainType(TTimeDomainType Value);
  TFrequencyDomainType FrequencyDomainType() const { return FFrequencyDomainType; }
  void SetFrequencyDomainType(TFrequencyDomainType Value);

  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }
  // The channel dsFast draws in the active colour; -1 for none.
  int32_t ActiveChannel() const { return FActiveChannel; }
  void SetActiveChannel(int32_t Value);
  TColor ActiveChannelColor() const { return WinColor(FActiveChannelColor); }
  void SetActiveChannelColor(TColor Value);
  uint8_t ActiveChannelAlpha() const { return static_cast<uint8_t>(FActiveChannelColor >> 24); }
  void SetActiveChannelAlpha(uint8_t Value);
  TColor32 ActiveChannelColor32() const { return FActiveChannelColor; }
  // True: each repaint blends the background over the previous frame with
  // BlendAlpha, so that earlier curves fade out.
  bool Blend() const { return FBlend; }
  void SetBlend(bool Value);
  uint8_t BlendAlpha() const { return FBlendAlpha; }
  void SetBlendAlpha(uint8_t Value);
  uint8_t FontAlpha() const { return FFontAlpha; }
  void SetFontAlpha(uint8_t Value);
  // 0 plain text, 1 to 4 anti-aliased.
  uint8_t FontQuality() const { return FFontQuality; }
  void SetFontQuality(uint8_t Value);
  TColor RectColor() const { return WinColor(FRectColor); }
  void SetRectColor(TColor Value);
  uint8_t RectAlpha() const { return static_cast<uint8_t>(FRectColor >> 24); }
  void SetRectAlpha(uint8_t Value);
  TColor32 RectColor32() const { return FRectColor; }
  // The background shows what OnPaintParent paints instead of Color.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  uint8_t Hue() const { return FHue; }
  void SetHue(uint8_t Value);
  TMouseOperations MouseOperations() const { return FMouseOperations; }
  void SetMouseOperations(TMouseOperations Value) { FMouseOperations = Value; }
  TChartOptions ChartOptions() const { return FChartOptions; }
  void SetChartOptions(TChartOptions Value) { FChartOptions = Value; }
  // A time view that shows the whole container keeps showing all of it as
  // the container grows (a recording as it is made); a view zoomed into a
  // part stays where it is. Off: the range only shrinks with the container.
  bool FollowsGrowth() const { return FFollowsGrowth; }
  void SetFollowsGrowth(bool Value) { FFollowsGrowth = Value; }

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value);

  TPaintEvent OnPaint;
  TNotifyEvent OnMarkerAChanged;
  TNotifyEvent OnMarkerBChanged;
  // Asks the widget for a repaint (window thread).
  std::function<void()> OnInvalidate;
  // Paints the parent's background into the image when Transparent holds.
  std::function<void(TBitmap32& Image)> OnPaintParent;

  // The plot rectangle in display-buffer pixels.
  int32_t PlotLeft() const { return FPlotLeft; }
  int32_t PlotTop() const { return FPlotTop; }
  int32_t PlotRight() const { return FPlotRight; }
  int32_t PlotBottom() const { return FPlotBottom; }
  int32_t PlotWidth() const { return FPlotWidth; }
  int32_t PlotHeight() const { return FPlotHeight; }

  bool BackgroundDirty() const { return FBackgroundDirty; }
  void SetBackgroundDirty() { FBackgroundDirty = true; }
  TBitmap32& Buffer() { return FBuffer; }
  TBitmap32& BackgroundImage() { return FBackground; }
  int32_t Width() const { return FBuffer.Width(); }
  int32_t Height() const { return FBuffer.Height(); }

  // The client size changed: the buffer follows, the layout runs, the
  // background is rebuilt at the next repaint.
  void Resize(int32_t Width, int32_t Height);
  // Requests a repaint; counted, and passed on to OnInvalidate.
  void Invalidate();
  uint64_t InvalidateCount() const { return FInvalidateCount; }
  // Both axes to their full ranges.
  void ResetAxes();

  // Repaints the display buffer: background, curves, markers, gesture
  // feedback, OnPaint.
  void PaintBuffer();
  // Fill, grids and labels into the background image.
  virtual void RebuildBackground();

  // Applies what the containers reported since the last call (length,
  // FFT size, sample rate, redraw requests). Window thread; returns true
  // when a repaint was requested.
  bool ApplyDomainChanges();

  // The gesture state of the mouse operations; a zoom gesture in progress
  // draws its feedback.
  TChartMouseState MouseState() const { return FMouseState; }
  void SetMouseState(TChartMouseState Value) { FMouseState = Value; }
  TPoint ZoomStart() const { return FZoomStart; }
  void SetZoomStart(TPoint Value) { FZoomStart = Value; }
  TPoint ZoomCurrent() const { return FZoomCurrent; }
  void SetZoomCurrent(TPoint Value) { FZoomCurrent = Value; }

  // The geometry the painter draws through, as it stands.
  TPlotGeometry Geometry() const;

  // IDomainObserver: any thread, never blocks or allocates. A container's
  // bin spacing becomes the x axis's lowest frequency; a content change
  // redraws.
  void TimeDomainSubscribed(TFrame MaximumTime) override;
  void TimeDomainLengthChanged(TFrame MaximumTime) override;
  void FrequencyDomainFFTSizeChanged(double BinSpacing) override;
  void FrequencyDomainSampleRateChanged(double SampleRate) override;
  void DomainContentChanged() override;
  void DomainDestroyed(const TDomain* Domain) override;

private:
  friend class TAudioChartAxis;
  friend class TAudioChartXAxis;
  friend class TAudioChartYAxis;
  friend class TAudioChartMargin;
  friend class TAudioChartXAxisMarker;

  enum TPending : uint32_t {
    kAttached = 1,
    kLengthChanged = 2,
    kLowestFrequency = 4,
    kSampleRate = 8,
    kRedraw = 16
  };
  void Post(uint32_t Flags) { FPending.fetch_or(Flags, std::memory_order_release); }
  void FollowTimeDomainLength(TFrame Length);
  void SwitchView(const std::function<void()>& Store);
  void PaintCurves();
  void PaintMarkers();
  void PaintGesture();

  std::unique_ptr<TAudioChartMargin> FMargin;
  int32_t FMarginLeft = 0, FMarginTop = 0, FMarginRight = 0, FMarginBottom = 0;
  int32_t FPlotLeft = 0, FPlotTop = 0, FPlotRight = 100, FPlotBottom = 100;
  int32_t FPlotWidth = 100, FPlotHeight = 100;
  std::unique_ptr<TAudioChartXAxis> FXAxis;
  std::unique_ptr<TAudioChartYAxis> FYAxis;
  TBitmap32 FBuffer;
  TBitmap32 FBackground;
  bool FBackgroundDirty = true;
  std::unique_ptr<TDomainSettings> FSettings;
  bool FDestroying = false;

  std::atomic<TTimeDomain*> FTimeDomain{nullptr};
  std::atomic<TFrequencyDomain*> FFrequencyDomain{nullptr};
  std::atomic<uint32_t> FPending{0};
  std::atomic<TFrame> FPendingLength{0};
  std::atomic<double> FPendingLowestFrequency{0};
  std::atomic<double> FPendingSampleRate{0};

  TDomainType FDomainType = TDomainType::dtTimeDomain;
  TTimeDomainType FTimeDomainType = TTimeDomainType::tdtTime;
  TFrequencyDomainType FFrequencyDomainType = TFrequencyDomainType::fdtMagnitude;
  TDrawingStyle FDrawingStyle = TDrawingStyle::dsFast;
  int32_t FActiveChannel = -1;
  TColor32 FActiveChannelColor = 0xFFFF88CC;
  bool FBlend = false;
  uint8_t FBlendAlpha = 255;
  uint8_t FFontAlpha = 255;
  uint8_t FFontQuality = 2;
  TColor32 FRectColor = 0xFFFFFFFF;
  bool FTransparent = false;
  uint8_t FHue = 0;
  TMouseOperations FMouseOperations;
  TChartOptions FChartOptions;
  bool FFollowsGrowth = false;
  TColor FColor = SystemColor::clWindow;
  TFont FFont;
  uint64_t FInvalidateCount = 0;

  TChartMouseState FMouseState = TChartMouseState::cmsNone;
  TPoint FZoomStart, FZoomCurrent;

  // Scratch of the renderers, kept between repaints so that painting does
  // not allocate once it has seen the largest data.
  std::vector<double> FScratch;
  std::vector<float> FScratchFloat;
};
