#include "cli/SofaOutput.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "audiofile/AudioFileError.h"
#include "audiofile/InfoChunk.h"
#include "audiofile/SofaFile.h"
#include "audiofile/SofaReader.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "signal/JsonText.h"
#include "signal/NumberFormat.h"

namespace {
// "ISFT: ...; ICMT: ..." of File's INFO record; empty without one.
std::string InfoOf(const std::string& File) {
  const std::unique_ptr<TAudioFile> header = OpenAudioFileForDescription(File);
  for (const auto& tag : header->Tags())
    if (const auto* info = dynamic_cast<const TInfoListTag*>(tag.get())) return info->TagSummary();
  return {};
}

std::string CommentOf(const std::vector<std::string>& Files) {
  std::string comment;
  for (std::size_t e = 0; e < Files.size(); ++e) {
    const std::string info = InfoOf(Files[e]);
    const std::string from = "From \"" + std::filesystem::path(Files[e]).filename().string() + "\"";
    const std::string line = Files.size() == 1 ? from + (info.empty() ? "." : ": " + info)
                                               : "Emitter " + std::to_string(e) + ": " + from +
                                                     (info.empty() ? "." : ": " + info);
    comment += (comment.empty() ? "" : "\n") + line;
  }
  return comment;
}
} // namespace

bool IsSofaName(const std::string& FileName) {
  return HasSofaExtension(FileName);
}

std::string WavBesideSofa(const std::string& FileName) {
  return std::filesystem::path(FileName).replace_extension(".wav").string();
}

std::string SofaBesideWav(const std::string& FileName) {
  return std::filesystem::path(FileName).replace_extension(".sofa").string();
}

std::string WithSofaJson(const std::string& RecordJson, const std::string& FileName) {
  const std::size_t end = RecordJson.rfind('}');
  if (end == std::string::npos) return RecordJson;
  return RecordJson.substr(0, end) + ", \"sofa\": " + JsonString(FileName) + RecordJson.substr(end);
}

void WriteSofaFromFiles(const std::vector<std::string>& Files, const std::string& Sofa) {
  std::vector<TAudioChannels> emitters;
  for (const std::string& file : Files) {
    emitters.push_back(ReadAllChannels(file));
    const TAudioChannels& first = emitters.front();
    const TAudioChannels& last = emitters.back();
    if (last.Rate != first.Rate)
      throw ECommandError(TCommandErrorCode::ceUnusableFile,
                          "\"" + file + "\" runs at " + FloatToStrGeneral(last.Rate, 6) +
                              " Hz, \"" + Files.front() + "\" at " +
                              FloatToStrGeneral(first.Rate, 6) +
                              " Hz: one SOFA file holds one rate; convert them to one rate (sox "
                              "FILE -r RATE OUT) first.");
    if (last.Channels.size() != first.Channels.size())
      throw ECommandError(TCommandErrorCode::ceUnusableFile,
                          "\"" + file + "\" has " + std::to_string(last.Channels.size()) +
                              " channels, \"" + Files.front() + "\" " +
                              std::to_string(first.Channels.size()) +
                              ": the emitters of one SOFA file share their receivers, so give "
                              "files of as many channels.");
  }
  TSofaResponses responses;
  responses.Convention =
      Files.size() > 1 ? TSofaConvention::scSingleRoomMIMOSRIR : TSofaConvention::scGeneralFIR;
  responses.Rate = emitters.front().Rate;
  responses.Receivers = static_cast<int64_t>(emitters.front().Channels.size());
  responses.Emitters = static_cast<int64_t>(emitters.size());
  for (const TAudioChannels& e : emitters)
    responses.Samples =
        std::max(responses.Samples, static_cast<int64_t>(e.Channels.front().size()));
  responses.IR.assign(
      static_cast<std::size_t>(responses.Receivers * responses.Samples * responses.Emitters), 0.0f);
  for (int64_t e = 0; e < responses.Emitters; ++e)
    for (int64_t r = 0; r < responses.Receivers; ++r) {
      const TSingleArray& channel =
          emitters[static_cast<std::size_t>(e)].Channels[static_cast<std::size_t>(r)];
      for (std::size_t n = 0; n < channel.size(); ++n)
        responses.IR[static_cast<std::size_t>(
            (r * responses.Samples + static_cast<int64_t>(n)) * responses.Emitters + e)] =
            channel[n];
    }
  responses.Title = std::filesystem::path(Sofa).stem().string();
  responses.Comment = CommentOf(Files);
  try {
    WriteSofaFile(Sofa, responses);
  } catch (const EAudioFileError& error) {
    throw ECommandError(TCommandErrorCode::ceNotSaved, error.what());
  }
}
