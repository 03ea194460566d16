#include "audiofile/AudioFileFormats.h"

#include <algorithm>
#include <cctype>

#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/WaveFile.h"

namespace {
std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return Text;
}
} // namespace

void TAudioFileFormatsList::RegisterFormat(const std::string& Extension,
                                           const std::string& Description,
                                           const TAudioFileClass& FileClass) {
  FFormats.push_back(std::make_unique<TAudioFileFormat>(
      TAudioFileFormat{&FileClass, Lower(Extension), Description}));
}

void TAudioFileFormatsList::UnregisterFormat(const TAudioFileClass& FileClass) {
  for (size_t i = FFormats.size(); i-- > 0;)
    if (FFormats[i]->FileClass->InheritsFrom(FileClass))
      FFormats.erase(FFormats.begin() + static_cast<std::ptrdiff_t>(i));
}

const TAudioFileFormat* TAudioFileFormatsList::FindByFileName(const std::string& FileName) const {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string extension = Lower(FileName.substr(dot + 1));
  for (const auto& format : FFormats)
    if (format->Extension == extension) return format.get();
  return nullptr;
}

TAudioFileFormatsList& AudioFileFormats() {
  static TAudioFileFormatsList list = [] {
    TAudioFileFormatsList formats;
    formats.RegisterFormat("wav", "Waveform Audio", TWaveFile::ClassType());
    formats.RegisterFormat("aif", "AIFF", TAIFFFile::ClassType());
    formats.RegisterFormat("au", "Sun Audio", TAUFile::ClassType());
    return formats;
  }();
  return list;
}
