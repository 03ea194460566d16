#pragma once
// The drop-files object of a chart: takes the paths of a drop, walks
// folders if asked, offers every path to a filter, keeps the accepted ones
// and raises the notifications in a fixed order:
//   OnBeforeDrop, OnFileFilter for each offered path, AfterCollect (the
//   chart passes the drop to its owner), the request to come to the
//   foreground (with ForegroundOnDrop), OnDropFiles.
// It knows nothing of the window system; the chart widget hands it what
// Qt's drag and drop delivers.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/ChartTypes.h"

enum class TQZDropFilesOption : uint8_t { dfoIncludeFolders, dfoIncludeFiles, dfoRecurseFolders };
using TQZDropFilesOptions = TSmallSet<TQZDropFilesOption>;

class TQZDropFilesHelper;

// Decides whether an offered path is kept; Accept arrives true.
using TQZDroppedFileFilter = std::function<void(
    TQZDropFilesHelper& Sender, const std::string& FileName, bool IsFolder, bool& Accept)>;

struct TDroppedFile {
  std::string FileName;
  bool IsFolder = false;
  bool operator==(const TDroppedFile&) const = default;
};

class TQZDropFilesHelper {
public:
  // Control is the sender of OnBeforeDrop and OnDropFiles (the chart).
  explicit TQZDropFilesHelper(const void* Control) : FControl(Control) {}
  virtual ~TQZDropFilesHelper() = default;
  TQZDropFilesHelper(const TQZDropFilesHelper&) = delete;
  TQZDropFilesHelper& operator=(const TQZDropFilesHelper&) = delete;

  const void* Control() const { return FControl; }
  TQZDropFilesOptions Options() const { return FOptions; }
  void SetOptions(TQZDropFilesOptions Value) { FOptions = Value; }
  bool ForegroundOnDrop() const { return FForegroundOnDrop; }
  void SetForegroundOnDrop(bool Value) { FForegroundOnDrop = Value; }

  TNotifyEvent OnBeforeDrop;
  TNotifyEvent OnDropFiles;
  TQZDroppedFileFilter OnFileFilter;
  // Runs once the paths are collected, before OnDropFiles; the chart binds
  // its hand-over to the owner here.
  std::function<void()> AfterCollect;
  // Brings the chart's window to the foreground; asked for with
  // ForegroundOnDrop.
  std::function<void()> BringToForeground;

  // A drop of Paths at Point (the control's client pixels). Folders are
  // walked depth first, entries in name order, without following symbolic
  // links below the dropped paths (so a link cannot lead the walk in
  // circles); entries that cannot be read are left out. An error raised by
  // a handler leaves the drop where it was raised.
  void Drop(const std::vector<std::string>& Paths, TPoint Point);

  // The accepted paths of the last drop, in the order they were offered.
  const std::vector<TDroppedFile>& DroppedFiles() const { return FDroppedFiles; }
  TPoint DropPoint() const { return FDropPoint; }

protected:
  virtual void DoBeforeDrop();
  virtual void DoAfterDrop();

private:
  void ProcessPath(const std::string& Path, bool FollowLink);
  void Offer(const std::string& Path, bool IsFolder);

  const void* FControl;
  TQZDropFilesOptions FOptions{TQZDropFilesOption::dfoIncludeFolders,
                               TQZDropFilesOption::dfoIncludeFiles};
  bool FForegroundOnDrop = false;
  std::vector<TDroppedFile> FDroppedFiles;
  TPoint FDropPoint;
};

// What an owner window implements to be handed the drops its charts pass
// through (PassThrough). Point is in the owner's client pixels. Window
// thread.
class IDroppedFilesReceiver {
public:
  virtual ~IDroppedFilesReceiver() = default;
  virtual void FilesDropped(const TQZDropFilesHelper& Files, TPoint Point) = 0;
};
