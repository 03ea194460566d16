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
#include "cli/SofaOptions.h"
#include "cli/SofaOutput.h"

namespace {
struct TConvertOptions {
  std::string Input, Output;
  // With --emitters: the files after OUT; the last positional is then the output.
  std::vector<std::string> More;
  bool Emitters = false;
  std::optional<int32_t> Bits;
};

// IN OUT.sofa, or with --emitters A B ... OUT.sofa: a file per emitter.
void ConvertToSofa(const TConvertOptions& Options) {
  std::vector<std::string> files{Options.Input, Options.Output};
  files.insert(files.end(), Options.More.begin(), Options.More.end());
  const std::string sofa = files.back();
  files.pop_back();
  if (Options.Emitters && !IsSofaName(sofa))
    throw EUsageError("--emitters writes one SOFA file: give the files, then OUT ending in .sofa.");
  if (!Options.Emitters && files.size() > 1)
    throw EUsageError("convert reads one file: give IN and OUT only (several files go into one "
                      "SOFA file with --emitters).");
  if (Options.Emitters && files.size() < 2)
    throw EUsageError("--emitters needs two files or more (one per loudspeaker) before OUT.sofa.");
  if (Options.Bits)
    throw EUsageError("--bits chooses a WAV resolution; a SOFA file holds 64-bit floating-point "
                      "samples: leave it out.");
  std::error_code error;
  for (const std::string& file : files)
    if (std::filesystem::equivalent(file, sofa, error))
      throw EUsageError("\"" + file + "\" is read and written: choose another name for OUT.");
  WriteSofaFromFiles(files, sofa);
}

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
  if (Options.Emitters || !Options.More.empty() || IsSofaName(Options.Output))
    return ConvertToSofa(Options);
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(Options.Output);
  if (!format || format->FileClass != &TWaveFile::ClassType())
    throw EUsageError("convert writes WAV and SOFA files: give OUT the extension .wav or .sofa.");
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
  return {"convert",
          "Read a WAV (any encoding), AIFF or AU file and write it as WAV or SOFA (a receiver "
          "per channel)",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TConvertOptions>();
            Command.add_option("IN", options->Input, "the file to read (WAV, AIFF, AU or SOFA)")
                ->required();
            AddSofaOptions(Command);
            Command
                .add_option("OUT", options->Output,
                            "the file to write: .wav, or .sofa (SOFA GeneralFIR, a receiver per "
                            "channel)")
                ->required();
            Command.add_option("MORE", options->More,
                               "with --emitters: more files, the last of all the SOFA file");
            Command.add_flag("--emitters", options->Emitters,
                             "the files (all but the last) are the emitters (loudspeakers) of "
                             "one SOFA SingleRoomMIMOSRIR file, the last: convert --emitters "
                             "o0.wav o1.wav o2.wav room.sofa");
            AddBitsOption(Command, options->Bits,
                          "16 or 24 (linear PCM), 32 (float); default: the input's resolution");
            return [options] { Convert(*options); };
          }};
}
