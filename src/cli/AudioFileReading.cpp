#include "cli/AudioFileReading.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "cli/CliErrors.h"
#include "cli/EscapedText.h"
#include "signal/Frames.h"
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

// The readers' own texts for a file that does not begin as their kind does.
bool IsFormMessage(const std::string& Message) {
  static const char* const texts[] = {"RIFF Chunk not found", "No WAVE Format",
                                      "FORM Chunk not found", "No AIFF Format",
                                      "Not a Sound file!"};
  return std::any_of(std::begin(texts), std::end(texts),
                     [&](const char* Text) { return Message == Text; });
}

// A file that ends before its header says it does is read as far as it
// goes, with a word on stderr: a copy cut short, a save that was killed.
void WarnIfShort(const TAudioFile& File, const std::string& FileName) {
  if (const std::string shortfall = ShortfallText(File); !shortfall.empty())
    std::cerr << "zezavo-cli: warning: \"" << FileName << "\" " << shortfall
              << "; what is there is read. Check that the file was copied or saved "
                 "completely.\n";
}

// The reader's message, with the file's name in front unless it names it.
[[noreturn]] void ThrowNamed(const std::string& FileName, const std::exception& Error) {
  const std::string message = Error.what();
  if (message.find('"' + FileName + '"') != std::string::npos) throw ECommandError(message);
  throw ECommandError('"' + FileName + "\": " + message);
}

// Channel of every frame of an open File, piece by piece, its reader's
// errors named after FileName.
void ReadChannelOf(TAudioFile& File, int32_t Channel, const std::string& FileName,
                   const TChannelPieces& Consume) {
  try {
    const auto channels = static_cast<std::size_t>(File.Channels());
    ReadInPieces(File, File.SampleFrames(), [&](const float* piece, int32_t frames) {
      Consume(piece + Channel, frames, channels);
    });
    File.Close();
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}

void CheckChannel(const TAudioFile& File, int32_t Channel, const std::string& FileName) {
  const int32_t channels = File.Channels();
  if (Channel < 0 || Channel >= channels)
    throw ECommandError(
        "\"" + FileName + "\" has " + std::to_string(channels) +
        (channels == 1 ? " channel (0)" : " channels (0 to " + std::to_string(channels - 1) + ")") +
        ", no channel " + std::to_string(Channel) + ": choose one with --channel.");
}
} // namespace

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

namespace {
std::unique_ptr<TAudioFile> OpenAudioFile(const std::string& FileName, bool HeaderOnly) {
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(FileName);
  const TAudioFileClass* fileClass = format ? format->FileClass : nullptr;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileName, error);
  if (error && error != std::errc::no_such_file_or_directory)
    throw ECommandError("Cannot open \"" + FileName + "\": " + error.message() + ".");
  if (!std::filesystem::exists(status)) {
    std::error_code linkError;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(FileName, linkError)))
      throw ECommandError("Cannot open \"" + FileName + "\": it is a symbolic link to \"" +
                          std::filesystem::read_symlink(FileName, linkError).string() +
                          "\", which does not exist.");
    throw ECommandError("Cannot open \"" + FileName + "\": no such file.");
  }
  // Before anything opens it: opening a FIFO would wait for a writer.
  if (!std::filesystem::is_regular_file(status))
    throw ECommandError("Cannot open \"" + FileName +
                        "\": not a regular file (a folder, a FIFO or a device).");
  const std::string start = FileStart(FileName);
  const TAudioFileClass* byContent = ClassByContent(start);
  if (fileClass && byContent && fileClass != byContent)
    throw ECommandError("\"" + FileName + "\" holds a " + KindName(*byContent) +
                        " file, but its name says " + KindName(*fileClass) +
                        ": rename it to end in " + ExtensionOf(*byContent) + ".");
  if (!fileClass) fileClass = byContent;
  if (!fileClass || !fileClass->Create)
    throw ECommandError("\"" + FileName + "\" is no WAV, AIFF or AU file (it " +
                        WhatItHolds(start) + "): convert it with sox or ffmpeg first.");
  std::unique_ptr<TAudioFile> file = fileClass->Create();
  try {
    file->SetFileName(FileName);
    if (HeaderOnly)
      file->OpenReadHeader();
    else
      file->OpenRead();
  } catch (const std::exception& failure) {
    if (IsFormMessage(failure.what()))
      throw ECommandError("\"" + FileName + "\" is no " + KindName(*fileClass) + " file: it " +
                          WhatItHolds(start) + " (" + failure.what() +
                          "). Convert it with sox or ffmpeg first.");
    ThrowNamed(FileName, failure);
  }
  if (!file->FormatValid()) throw ECommandError('"' + FileName + "\": " + file->FormatProblem());
  WarnIfShort(*file, FileName);
  return file;
}
} // namespace

std::unique_ptr<TAudioFile> OpenAudioFileForReading(const std::string& FileName) {
  return OpenAudioFile(FileName, false);
}

std::unique_ptr<TAudioFile> OpenAudioFileForDescription(const std::string& FileName) {
  return OpenAudioFile(FileName, true);
}

void WarnIfCutShort(const std::string& FileName) {
  try {
    OpenAudioFile(FileName, true);
  } catch (const std::exception&) {
  }
}

TChannelSamples ReadChannel(const std::string& FileName, int32_t Channel) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForReading(FileName);
  TChannelSamples result;
  result.Rate = file->SampleRate();
  result.Channels = file->Channels();
  CheckChannel(*file, Channel, FileName);
  result.Samples.reserve(static_cast<std::size_t>(std::max<TFrame>(file->SampleFrames(), 0)));
  ReadChannelOf(*file, Channel, FileName,
                [&](const float* Piece, int32_t Frames, std::size_t Stride) {
                  for (int32_t j = 0; j < Frames; ++j)
                    result.Samples.push_back(Piece[static_cast<std::size_t>(j) * Stride]);
                });
  return result;
}

void StreamChannel(const std::string& FileName, int32_t Channel,
                   const std::function<void(const TChannelStream&)>& Start,
                   const TChannelPieces& Consume) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForReading(FileName);
  CheckChannel(*file, Channel, FileName);
  Start({file->SampleRate(), std::max<TFrame>(file->SampleFrames(), 0)});
  ReadChannelOf(*file, Channel, FileName, Consume);
}

TAudioChannels ReadAllChannels(const std::string& FileName) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForReading(FileName);
  TAudioChannels audio;
  audio.Rate = file->SampleRate();
  const auto channels = static_cast<std::size_t>(std::max<TFrame>(file->Channels(), 0));
  audio.Channels.resize(channels);
  for (TSingleArray& channel : audio.Channels)
    channel.reserve(static_cast<std::size_t>(std::max<TFrame>(file->SampleFrames(), 0)));
  try {
    ReadInPieces(*file, file->SampleFrames(), [&](const float* piece, int32_t frames) {
      for (int32_t j = 0; j < frames; ++j)
        for (std::size_t c = 0; c < channels; ++c)
          audio.Channels[c].push_back(piece[static_cast<std::size_t>(j) * channels + c]);
    });
    file->Close();
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
  return audio;
}
