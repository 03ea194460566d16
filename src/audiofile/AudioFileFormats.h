#pragma once
// The registry of file formats: which class handles which extension. The
// process-wide list holds "wav", "aif" and "au", in that order, from its
// first use to the end of the process. Register and unregister only during
// start-up and shutdown; lookups are then safe from any thread.
#include <memory>
#include <string>
#include <vector>

#include "audiofile/AudioFile.h"

struct TAudioFileFormat {
  const TAudioFileClass* FileClass;
  std::string Extension; // lower case, without the dot
  std::string Description;
};

class TAudioFileFormatsList {
public:
  // Appends an entry; the extension is stored in lower case.
  void RegisterFormat(const std::string& Extension, const std::string& Description,
                      const TAudioFileClass& FileClass);
  // Removes every entry whose class is FileClass or derives from it.
  void UnregisterFormat(const TAudioFileClass& FileClass);

  size_t Count() const { return FFormats.size(); }
  const TAudioFileFormat& operator[](size_t Index) const { return *FFormats[Index]; }
  // The entry for a file name's extension (letter case ignored), or null.
  const TAudioFileFormat* FindByFileName(const std::string& FileName) const;

private:
  std::vector<std::unique_ptr<TAudioFileFormat>> FFormats;
};

TAudioFileFormatsList& AudioFileFormats();
