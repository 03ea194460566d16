#include "cli/CommandLineView.h"

#include "cli/CliErrorText.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {
constexpr int kBarWidth = 30;
// Carriage return, then erase to the end of the line.
constexpr const char* kRewind = "\r\033[K";
} // namespace

TProgressStyle ProgressStyleFor(bool Quiet) {
  if (Quiet) return TProgressStyle::psQuiet;
  return isatty(STDERR_FILENO) ? TProgressStyle::psBar : TProgressStyle::psLines;
}

TCommandLineView::TCommandLineView(std::ostream& Out, TProgressStyle Style)
    : FOut(Out), FStyle(Style) {}

TCommandLineView::~TCommandLineView() {
  ClearBar();
}

void TCommandLineView::Note(const std::string& Text) {
  Line(Text);
}

void TCommandLineView::SetStatus(const std::string& Text) {
  // The engine repeats a text at times (the status line keeps it); a line
  // per change is enough.
  if (Text == FStatus) return;
  FStatus = Text;
  if (!Text.empty()) Line(Text);
}

void TCommandLineView::SetProgress(int32_t Percent) {
  FPercent = std::clamp(Percent, 0, 100);
  if (FStyle == TProgressStyle::psBar && FPercent > 0) DrawBar();
}

void TCommandLineView::SetTimes(double ElapsedSeconds, double ExpectedSeconds) {
  const long elapsed = std::lround(std::max(ElapsedSeconds, 0.0) * 10);
  const long expected = std::lround(std::max(ExpectedSeconds, 0.0) * 10);
  if (elapsed == FElapsedTenths && expected == FExpectedTenths) return;
  FElapsedTenths = elapsed;
  FExpectedTenths = expected;
  // A repetition holds one percentage for its whole length: the time moves.
  if (FStyle == TProgressStyle::psBar && FPercent > 0) DrawBar();
}

void TCommandLineView::RunStateChanged(bool Running) {
  // The bar goes once the measurement is over.
  if (!Running) ClearBar();
}

void TCommandLineView::ReportError(const std::string& Message, const std::string& Reason) {
  if (!FError) FError = Reason.empty() ? Message : Message + " (" + Reason + ")";
}

void TCommandLineView::ReportFailure(const EMeasurementError& Error) {
  if (!FError) FError = CliErrorText(Error);
}

void TCommandLineView::ReportQualityWarnings(const std::vector<TQualityWarning>& Warnings) {
  std::vector<std::string> texts;
  for (const TQualityWarning& warning : Warnings)
    texts.push_back(CliWarningText(warning));
  ReportWarnings(texts);
}

void TCommandLineView::ReportWarnings(const std::vector<std::string>& Warnings) {
  FWarnings.insert(FWarnings.end(), Warnings.begin(), Warnings.end());
  const bool bar = FBarShown;
  ClearBar();
  for (const std::string& warning : Warnings)
    FOut << "Warning: " << warning << '\n';
  if (bar) DrawBar();
  FOut.flush();
}

void TCommandLineView::Line(const std::string& Text) {
  if (FStyle == TProgressStyle::psQuiet) return;
  const bool bar = FBarShown;
  ClearBar();
  FOut << Text << '\n';
  if (bar) DrawBar();
  FOut.flush();
}

void TCommandLineView::DrawBar() {
  const int filled = FPercent * kBarWidth / 100;
  FOut << kRewind << '[' << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << FPercent << '%';
  if (FElapsedTenths >= 0)
    FOut << ' ' << FElapsedTenths / 10 << '.' << FElapsedTenths % 10 << " s / "
         << FExpectedTenths / 10 << '.' << FExpectedTenths % 10 << " s";
  FOut.flush();
  FBarShown = true;
}

void TCommandLineView::ClearBar() {
  if (!FBarShown) return;
  FOut << kRewind;
  FOut.flush();
  FBarShown = false;
}
