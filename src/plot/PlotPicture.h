#pragma once
// Writes a figure (PlotFigure.h) as a PNG or SVG picture of a given size,
// drawn by the window's chart renderer on Qt's offscreen platform: no
// display is needed. The SVG is the same picture in vectors (SvgPicture.h),
// its size in CSS pixels at 96 per inch. A picture is
// written to a temporary file beside the target and renamed onto it, so
// that a failed write leaves no half picture.
//
// Main thread; creates the QGuiApplication itself unless one exists.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "figures/PictureSize.h"
#include "figures/PlotFigure.h"

class QGuiApplication;

enum class TPictureFormat : uint8_t { pfPNG, pfSVG };

// By the extension, in any case: ".png" or ".svg"; nothing for others.
std::optional<TPictureFormat> PictureFormatOf(const std::string& FileName);

inline constexpr int32_t kSmallestPictureSide = 100;
inline constexpr int32_t kLargestPictureSide = 10000;

// The picture cannot be written (a missing folder, a full disk).
class EPictureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws std::invalid_argument for a side outside kSmallestPictureSide ...
// kLargestPictureSide or a name without a known extension, EPictureError
// when the file cannot be written.
void WritePlotPicture(const TPlotFigure& Figure, TPictureSize Size, const std::string& FileName);

// The SVG picture as text, for a document that holds it (a report), Title
// in its <title>. Throws std::invalid_argument for a side out of range.
std::string PlotPictureSvg(const TPlotFigure& Figure, TPictureSize Size, const std::string& Title);

// Qt's offscreen application held for the pictures drawn while it lives (a
// report draws many), where otherwise each picture starts and ends its own.
// None is made when one runs already. Main thread.
class TPictureSession {
public:
  TPictureSession();
  ~TPictureSession();
  TPictureSession(const TPictureSession&) = delete;
  TPictureSession& operator=(const TPictureSession&) = delete;

private:
  std::unique_ptr<QGuiApplication> FApplication;
};
