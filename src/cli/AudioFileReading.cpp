#include "cli/AudioFileReading.h"

#include <iostream>

#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileOpener.h"
#include "cli/CliErrors.h"
#include "cli/SofaOptions.h"
#include "signal/Frames.h"

void WarnOfShortfall(const std::string& FileName, const std::string& Shortfall) {
  std::cerr << "zezavo-cli: warning: \"" << FileName << "\" " << Shortfall
            << "; what is there is read. Check that the file was copied or saved "
               "completely.\n";
}

namespace {

[[noreturn]] void ThrowNamed(const std::string& FileName, const std::exception& Error) {
  throw ECommandError::ReadingFailed(Error, FileName,
                                     NamedAudioFileMessage(FileName, Error.what()));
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
        TCommandErrorCode::ceNoSuchChannel,
        "\"" + FileName + "\" has " + std::to_string(channels) +
            (channels == 1 ? " channel (0)"
                           : " channels (0 to " + std::to_string(channels - 1) + ")") +
            ", no channel " + std::to_string(Channel) + ": choose one with --channel.");
}

// The opener's file, its refusals as the command's, its shortfall warned of.
std::unique_ptr<TAudioFile> Opened(const std::string& FileName, bool HeaderOnly) {
  try {
    TAudioFileOpening how;
    how.HeaderOnly = HeaderOnly;
    how.Sofa = CommandSofaSelection();
    how.OnShortfall = [&](const std::string& Shortfall) { WarnOfShortfall(FileName, Shortfall); };
    return OpenAudioFile(FileName, how);
  } catch (const EAudioFileError& error) {
    throw ECommandError(error, error.what(), FileName);
  }
}
} // namespace

std::unique_ptr<TAudioFile> OpenAudioFileForReading(const std::string& FileName) {
  return Opened(FileName, false);
}

std::unique_ptr<TAudioFile> OpenAudioFileForDescription(const std::string& FileName) {
  return Opened(FileName, true);
}

void WarnIfCutShort(const std::string& FileName) {
  try {
    Opened(FileName, true);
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
