#include "plot/PlotPicture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QSaveFile>

#include "chart/figures/FigureRendering.h"
#include "plot/SvgPicture.h"

namespace {
std::string Quoted(const std::string& FileName) {
  return "\"" + FileName + "\"";
}

// Opens the temporary file that becomes FileName at Commit.
void Open(QSaveFile& File, const std::string& FileName) {
  if (!File.open(QIODevice::WriteOnly))
    throw EPictureError("Cannot write " + Quoted(FileName) + ": " +
                        File.errorString().toStdString() +
                        ": check that the folder exists and can be written.");
}

void Commit(QSaveFile& File, const std::string& FileName) {
  if (!File.commit())
    throw EPictureError("Cannot finish " + Quoted(FileName) + ": " +
                        File.errorString().toStdString() +
                        ": check the free space and that the folder can be written.");
}

void WritePng(const QImage& Image, const std::string& FileName) {
  QSaveFile file(QString::fromStdString(FileName));
  Open(file, FileName);
  if (!Image.save(&file, "PNG")) {
    file.cancelWriting();
    throw EPictureError("Cannot write " + Quoted(FileName) +
                        " as PNG: " + file.errorString().toStdString() + ": check the free space.");
  }
  Commit(file, FileName);
}

void WriteSvg(const std::string& Svg, const std::string& FileName) {
  QSaveFile file(QString::fromStdString(FileName));
  Open(file, FileName);
  if (file.write(Svg.data(), static_cast<qint64>(Svg.size())) != static_cast<qint64>(Svg.size())) {
    file.cancelWriting();
    throw EPictureError("Cannot write " + Quoted(FileName) +
                        " as SVG: " + file.errorString().toStdString() + ": check the free space.");
  }
  Commit(file, FileName);
}
} // namespace

std::optional<TPictureFormat> PictureFormatOf(const std::string& FileName) {
  std::string extension = std::filesystem::path(FileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return TPictureFormat::pfPNG;
  if (extension == ".svg") return TPictureFormat::pfSVG;
  return std::nullopt;
}

namespace {
void CheckSize(TPictureSize Size) {
  for (const int32_t side : {Size.Width, Size.Height})
    if (side < kSmallestPictureSide || side > kLargestPictureSide)
      throw std::invalid_argument("A picture of " + std::to_string(Size.Width) + "x" +
                                  std::to_string(Size.Height) + " pixels: give each side from " +
                                  std::to_string(kSmallestPictureSide) + " to " +
                                  std::to_string(kLargestPictureSide) + ".");
}

// Qt's notes (a missing runtime folder, font fallbacks) are no business of
// the command's user while it draws; its errors still go to stderr.
class TQtNotesHidden {
public:
  TQtNotesHidden()
      : FPrevious(qInstallMessageHandler(
            [](QtMsgType Type, const QMessageLogContext&, const QString& Message) {
              if (Type == QtCriticalMsg || Type == QtFatalMsg)
                std::fprintf(stderr, "Qt: %s\n", Message.toLocal8Bit().constData());
            })) {}
  ~TQtNotesHidden() { qInstallMessageHandler(FPrevious); }
  TQtNotesHidden(const TQtNotesHidden&) = delete;
  TQtNotesHidden& operator=(const TQtNotesHidden&) = delete;

private:
  QtMessageHandler FPrevious;
};

// Offscreen, so that no display is needed.
std::unique_ptr<QGuiApplication> OffscreenApplication() {
  static int argc = 3;
  static char name[] = "zezavo-cli", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

// The figure laid out and painted offscreen.
TRenderedFigure OffscreenScene(const TPlotFigure& Figure, TPictureSize Size) {
  const TQtNotesHidden quiet;
  // Text needs a QGuiApplication (a TPictureSession's, or one of its own).
  std::unique_ptr<QGuiApplication> application;
  if (!QCoreApplication::instance()) application = OffscreenApplication();
  return RenderFigureScene(Figure, Size);
}
} // namespace

void WritePlotPicture(const TPlotFigure& Figure, TPictureSize Size, const std::string& FileName) {
  const std::optional<TPictureFormat> format = PictureFormatOf(FileName);
  if (!format)
    throw std::invalid_argument(Quoted(FileName) +
                                " names no picture format: end it in .png or .svg.");
  CheckSize(Size);
  const TRenderedFigure rendered = OffscreenScene(Figure, Size);
  if (*format == TPictureFormat::pfPNG)
    WritePng(rendered.Image, FileName);
  else
    WriteSvg(FigureSvg(Figure, rendered.Scene, std::filesystem::path(FileName).filename().string()),
             FileName);
}

std::string PlotPictureSvg(const TPlotFigure& Figure, TPictureSize Size, const std::string& Title) {
  CheckSize(Size);
  return FigureSvg(Figure, OffscreenScene(Figure, Size).Scene, Title);
}

TPictureSession::TPictureSession() {
  const TQtNotesHidden quiet;
  if (!QCoreApplication::instance()) FApplication = OffscreenApplication();
}

TPictureSession::~TPictureSession() = default;
