// "convert": any file the readers know, written as WAV.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>

#include "audiofile/AtomicFile.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/ResultFormat.h"

namespace {
struct TConvertOptions {
  std::string Input, Output;
  std::optional<int32_t> Bits;
};

// Without --bits the samples keep their resolution where WAV holds it
// (linear PCM of any width, float as 32-bit float, since the readers hand
// over 32-bit floats); decoded formats (ADPCM, MPEG, mu-law) become 16-bit
// PCM, the resolution their decoders produce.
void KeepResolution(const TAudioFile& Source, TWaveFile& Target) {
  if (Source.Encoding() == TSampleEncoding::seLinear) {
    Target.SetBitsPerSample(Source.BitsPerSample());
    Target.SetEncoding(TSampleEncoding::seLinear);
  } else {
    SetResultFormat(Target, Source.Encoding() == TSampleEncoding::seFloat ? 32 : 16);
  }
}

void Convert(const TConvertOptions& Options) {
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(Options.Output);
  if (!format || format->FileClass != &TWaveFile::ClassType())
    throw EUsageError("convert writes WAV files: give OUT the extension .wav.");
  std::error_code error;
  if (std::filesystem::equivalent(Options.Input, Options.Output, error))
    throw EUsageError("IN and OUT are the same file: choose another name for OUT.");

  const std::unique_ptr<TAudioFile> source = OpenAudioFileForReading(Options.Input);
  TWaveFile target;
  target.SetFileName(Options.Output);
  target.SetChannels(source->Channels());
  target.SetSampleRate(source->SampleRate());
  if (Options.Bits)
    SetResultFormat(target, *Options.Bits);
  else
    KeepResolution(*source, target);
  const TFrame frames = source->SampleFrames();
  target.SetSampleFrames(frames);
  try {
    // Written beside OUT and renamed over it when complete: a failure
    // leaves whatever OUT was (a file, a folder, nothing) as it was.
    SaveAudioFileAtomically(target, Options.Output, [&](TAudioFile& Open) {
      ReadInPieces(*source, frames, [&](const float* piece, TFrame count) {
        Open.WriteSamples(piece, count * source->Channels());
      });
    });
  } catch (const std::exception& failure) {
    throw ECommandError(TCommandErrorCode::ceNotSaved, "Cannot convert \"" + Options.Input +
                                                           "\" to \"" + Options.Output +
                                                           "\": " + failure.what());
  }
  source->Close();
}
} // namespace

TCliCommand ConvertCommand() {
  return {"convert", "Read a WAV (any encoding), AIFF or AU file and write it as WAV",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TConvertOptions>();
            Command.add_option("IN", options->Input, "the file to read")->required();
            Command.add_option("OUT", options->Output, "the WAV file to write")->required();
            AddBitsOption(Command, options->Bits,
                          "16 or 24 (linear PCM), 32 (float); default: the input's resolution");
            return [options] { Convert(*options); };
          }};
}
