#include "measurement/HarmonicFiles.h"

#include <filesystem>

std::string HarmonicFileName(const std::string& ResultFile, int Order) {
  std::filesystem::path path(ResultFile);
  const std::string extension = path.extension().string();
  path.replace_filename(path.stem().string() + "-h" + std::to_string(Order) + extension);
  return path.string();
}
