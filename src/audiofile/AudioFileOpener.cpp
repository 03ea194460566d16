#include "audiofile/AudioFileOpener.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "signal/EscapedText.h"
#include "signal/NumberFormat.h"

namespace {
// Up to the first 12 bytes of FileName (fewer for a shorter file).
std::string FileStart(const std::string& FileName) {
  std::array<char, 12> head{};
  std::ifstream in(FileName, std::ios::binary);
  in.read(head.data(), head.size());
  return std::string(head.data(),
                     static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

const TAudioFileClass* ClassByContent(const std::string& Start) {
  const auto at = [&](std::size_t Offset, const char* Id) {
    return Start.size() >= Offset + 4 && Start.compare(Offset, 4, Id) == 0;
  };
  if (at(0, "RIFF") && at(8, "WAVE")) return &TWaveFile::ClassType();
  if (at(0, "FORM") && at(8, "AIFF")) return &TAIFFFile::ClassType();
  if (at(0, ".snd")) return &TAUFile::ClassType();
  return nullptr;
}

// What a file that is not of the kind its name says holds instead, as the
// end of "... it ...": from its first bytes.
std::string WhatItHolds(const std::string& Start) {
  if (Start.empty()) return "is empty";
  const auto at = [&](std::size_t Offset, const char* Id) {
    return Start.size() >= Offset + 4 && Start.compare(Offset, 4, Id) == 0;
  };
  if (at(0, "FORM") && at(8, "AIFC"))
    return "is an AIFF-C file (compressed AIFF), which is not read";
  if (at(0, "RIFF") || at(0, "FORM"))
    return "is a " + Start.substr(0, 4) + " file of type \"" +
           EscapedText(Start.size() >= 12 ? Start.substr(8, 4) : "") + "\"";
  if (Start.compare(0, 3, "ID3") == 0 ||
      (Start.size() >= 2 && uint8_t(Start[0]) == 0xFF && (uint8_t(Start[1]) & 0xE0) == 0xE0))
    return "looks like an MP3 file";
  if (at(0, "fLaC")) return "is a FLAC file";
  if (at(0, "OggS")) return "is an Ogg file";
  return "starts with \"" + EscapedText(Start.substr(0, 4)) + "\"";
}

// The kind of file a class reads, as users call it.
const char* KindName(const TAudioFileClass& Class) {
  if (&Class == &TAIFFFile::ClassType()) return "AIFF";
  if (&Class == &TAUFile::ClassType()) return "AU";
  return "WAV";
}

const char* ExtensionOf(const TAudioFileClass& Class) {
  if (&Class == &TAIFFFile::ClassType()) return ".aif";
  if (&Class == &TAUFile::ClassType()) return ".au";
  return ".wav";
}

// The readers' codes for a file that does not begin as their kind does.
bool IsFormFault(TAudioFileErrorCode Code) {
  using enum TAudioFileErrorCode;
  return Code == afNoRiff || Code == afNoWave || Code == afNoForm || Code == afNoAiff ||
         Code == afNotSound;
}

// Before anything opens it: a missing file, a dangling link and a FIFO
// (opening one would wait for a writer) are told apart.
void RequireRegularFile(const std::string& FileName) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(FileName, error);
  if (error && error != std::errc::no_such_file_or_directory)
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot open \"" + FileName + "\": " + error.message() + ".");
  if (!fs::exists(status)) {
    std::error_code linkError;
    if (fs::is_symlink(fs::symlink_status(FileName, linkError)))
      throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                            "Cannot open \"" + FileName + "\": it is a symbolic link to \"" +
                                fs::read_symlink(FileName, linkError).string() +
                                "\", which does not exist.");
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot open \"" + FileName + "\": no such file.");
  }
  if (!fs::is_regular_file(status))
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot open \"" + FileName +
                              "\": not a regular file (a folder, a FIFO or a device).");
}

// The class that reads FileName, whose first bytes are Start.
const TAudioFileClass& ReadingClass(const std::string& FileName, const std::string& Start) {
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(FileName);
  const TAudioFileClass* byName = format ? format->FileClass : nullptr;
  const TAudioFileClass* byContent = ClassByContent(Start);
  if (byName && byContent && byName != byContent)
    throw EAudioFileError(TAudioFileErrorCode::afWrongKind,
                          "\"" + FileName + "\" holds a " + KindName(*byContent) +
                              " file, but its name says " + KindName(*byName) +
                              ": rename it to end in " + ExtensionOf(*byContent) + ".");
  const TAudioFileClass* chosen = byName ? byName : byContent;
  if (!chosen || !chosen->Create)
    throw EAudioFileError(TAudioFileErrorCode::afUnknownKind,
                          "\"" + FileName + "\" is no WAV, AIFF or AU file (it " +
                              WhatItHolds(Start) + "): convert it with sox or ffmpeg first.");
  return *chosen;
}

// What an opened File holds against what its reader can use.
void RequireUsable(const TAudioFile& File, const std::string& FileName, TFrame MaximumFrames) {
  if (!File.FormatValid())
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          NamedAudioFileMessage(FileName, File.FormatProblem()));
  if (File.Channels() < 1)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "\"" + FileName + "\" holds no channel.");
  if (MaximumFrames >= 0 && File.SampleFrames() > MaximumFrames)
    throw EAudioFileError(TAudioFileErrorCode::afTooLong,
                          "\"" + FileName + "\" holds " + std::to_string(File.SampleFrames()) +
                              " sample frames, more than the " + std::to_string(MaximumFrames) +
                              " that can be used: shorten it.");
}
} // namespace

std::unique_ptr<TAudioFile> OpenAudioFile(const std::string& FileName,
                                          const TAudioFileOpening& How) {
  RequireRegularFile(FileName);
  const std::string start = FileStart(FileName);
  if (IsSofaCandidate(FileName, start)) {
    // Its responses are read whole: the header is judged first.
    auto sofa = std::make_unique<TSofaFile>(How.Sofa);
    sofa->SetFileName(FileName);
    sofa->OpenReadHeader();
    RequireUsable(*sofa, FileName, How.MaximumFrames);
    if (!How.HeaderOnly) sofa->OpenRead();
    return sofa;
  }
  const TAudioFileClass& fileClass = ReadingClass(FileName, start);
  std::unique_ptr<TAudioFile> file = fileClass.Create();
  try {
    file->SetFileName(FileName);
    if (How.HeaderOnly)
      file->OpenReadHeader();
    else
      file->OpenRead();
  } catch (const EAudioFileError& failure) {
    if (IsFormFault(failure.Code()))
      throw EAudioFileError(TAudioFileErrorCode::afWrongKind,
                            "\"" + FileName + "\" is no " + KindName(fileClass) + " file: it " +
                                WhatItHolds(start) + " (" + failure.what() +
                                "). Convert it with sox or ffmpeg first.");
    throw EAudioFileError(failure.Code(), NamedAudioFileMessage(FileName, failure.what()),
                          FileName);
  } catch (const std::exception& failure) {
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          NamedAudioFileMessage(FileName, failure.what()));
  }
  RequireUsable(*file, FileName, How.MaximumFrames);
  if (How.OnShortfall)
    if (const std::string shortfall = ShortfallText(*file); !shortfall.empty())
      How.OnShortfall(shortfall);
  return file;
}

std::string ShortfallText(const TAudioFile& File) {
  const TFrame declared = File.DeclaredFrames(), present = File.SampleFrames();
  if (declared <= present) return {};
  const double rate = File.SampleRate();
  return "is shorter than its header says: it holds " + std::to_string(present) + " of the " +
         std::to_string(declared) + " frames the header declares (" +
         std::to_string(declared - present) + " frames" +
         (rate > 0 ? ", " + FloatToStrGeneral((declared - present) / rate, 4) + " s," : "") +
         " missing)";
}

std::string NamedAudioFileMessage(const std::string& FileName, const std::string& Message) {
  if (Message.find('"' + FileName + '"') != std::string::npos) return Message;
  return '"' + FileName + "\": " + Message;
}
