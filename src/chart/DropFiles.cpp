#include "chart/DropFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

void TQZDropFilesHelper::Drop(const std::vector<std::string>& Paths, TPoint Point) {
  DoBeforeDrop();
  FDroppedFiles.clear();
  for (const std::string& path : Paths)
    ProcessPath(path, true);
  FDropPoint = Point;
  if (AfterCollect) AfterCollect();
  DoAfterDrop();
}

void TQZDropFilesHelper::DoBeforeDrop() {
  if (OnBeforeDrop) OnBeforeDrop(FControl);
}

void TQZDropFilesHelper::DoAfterDrop() {
  if (FForegroundOnDrop && BringToForeground) BringToForeground();
  if (OnDropFiles) OnDropFiles(FControl);
}

void TQZDropFilesHelper::ProcessPath(const std::string& Path, bool FollowLink) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(Path);
  if (!fs::is_directory(path, error)) {
    Offer(Path, false);
    return;
  }
  Offer(Path, true);
  if (!FOptions.Contains(TQZDropFilesOption::dfoRecurseFolders)) return;
  if (!FollowLink && fs::is_symlink(path, error)) return;

  std::vector<std::string> names;
  fs::directory_iterator entry(path, fs::directory_options::skip_permission_denied, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    names.push_back(entry->path().filename().string());
  // Name order, so that a drop lists the same way on every file system.
  std::sort(names.begin(), names.end());
  const std::string folder = Path.empty() || Path.back() == '/' ? Path : Path + '/';
  for (const std::string& name : names)
    ProcessPath(folder + name, false);
}

void TQZDropFilesHelper::Offer(const std::string& Path, bool IsFolder) {
  const TQZDropFilesOption needed =
      IsFolder ? TQZDropFilesOption::dfoIncludeFolders : TQZDropFilesOption::dfoIncludeFiles;
  if (!FOptions.Contains(needed)) return;
  bool accept = true;
  if (OnFileFilter) OnFileFilter(*this, Path, IsFolder, accept);
  if (accept) FDroppedFiles.push_back({Path, IsFolder});
}
