#include "cli/AudioFileReading.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "cli/CliErrors.h"
#include "signal/Frames.h"

namespace {
const TAudioFileClass* ClassByContent(const std::string& FileName) {
  std::array<char, 12> head{};
  std::ifstream in(FileName, std::ios::binary);
  in.read(head.data(), head.size());
  const auto at = [&](std::size_t offset, const char* id) {
    return in.gcount() >= static_cast<std::streamsize>(offset + 4) &&
           std::memcmp(head.data() + offset, id, 4) == 0;
  };
  if (at(0, "RIFF") && at(8, "WAVE")) return &TWaveFile::ClassType();
  if (at(0, "FORM") && at(8, "AIFF")) return &TAIFFFile::ClassType();
  if (at(0, ".snd")) return &TAUFile::ClassType();
  return nullptr;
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

std::unique_ptr<TAudioFile> OpenAudioFileForReading(const std::string& FileName) {
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(FileName);
  const TAudioFileClass* fileClass = format ? format->FileClass : nullptr;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileName, error);
  if (!std::filesystem::exists(status))
    throw ECommandError("Cannot open \"" + FileName + "\": no such file.");
  // Before anything opens it: opening a FIFO would wait for a writer.
  if (!std::filesystem::is_regular_file(status))
    throw ECommandError("Cannot open \"" + FileName +
                        "\": not a regular file (a folder, a FIFO or a device).");
  if (!fileClass) fileClass = ClassByContent(FileName);
  if (!fileClass || !fileClass->Create)
    throw ECommandError("\"" + FileName +
                        "\" is no WAV, AIFF or AU file: convert it with sox or ffmpeg first.");
  std::unique_ptr<TAudioFile> file = fileClass->Create();
  try {
    file->SetFileName(FileName);
    file->OpenRead();
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
  if (!file->FormatValid()) throw ECommandError('"' + FileName + "\": " + file->FormatProblem());
  return file;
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
