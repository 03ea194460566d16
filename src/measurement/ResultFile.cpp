#include "measurement/ResultFile.h"

#include <algorithm>
#include <filesystem>

#include "audiofile/AIFFFile.h"
#include "audiofile/AtomicFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"

const TAudioFileClass& ResultFileClass(const std::string& FileName) {
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(FileName);
  return format && format->FileClass->Create ? *format->FileClass : TWaveFile::ClassType();
}

bool HasUnknownResultExtension(const std::string& FileName) {
  return std::filesystem::path(FileName).has_extension() &&
         !AudioFileFormats().FindByFileName(FileName);
}

std::string ResultFormatProblem(const TResultTarget& Target) {
  if (Target.Float && ResultFileClass(Target.FileName).InheritsFrom(TAIFFFile::ClassType()))
    return "AIFF files hold linear PCM only: choose 16 or 24 bits, or save as WAV or AU.";
  return {};
}

void WriteResultFile(const TResultTarget& Target, std::span<const float> Samples, int32_t Channels,
                     const std::vector<TInfoField>& Info) {
  if (const std::string problem = ResultFormatProblem(Target); !problem.empty())
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot save \"" + Target.FileName + "\": " + problem);
  const std::unique_ptr<TAudioFile> file = ResultFileClass(Target.FileName).Create();
  if (auto* wave = dynamic_cast<TWaveFile*>(file.get())) wave->SetInfo(Info);
  file->SetChannels(Channels);
  file->SetSampleRate(Target.SampleRate);
  file->SetBitsPerSample(Target.BitsPerSample);
  file->SetEncoding(Target.Float ? TSampleEncoding::seFloat : TSampleEncoding::seLinear);
  const auto frames = static_cast<TFrame>(Samples.size()) / std::max(Channels, 1);
  file->SetSampleFrames(frames);
  SaveAudioFileAtomically(*file, Target.FileName, [&](TAudioFile& Open) {
    Open.WriteSamples(Samples.data(), static_cast<TFrame>(Samples.size()));
  });
}
