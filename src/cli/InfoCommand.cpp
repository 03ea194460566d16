// "info": what our readers see in a sound file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>

#include "audiofile/AudioFileFormats.h"
#include "audiofile/AudioFileOpener.h"
#include "audiofile/InfoChunk.h"
#include "audiofile/SofaReader.h"
#include "audiofile/WaveFile.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/SofaOptions.h"
#include "signal/EscapedText.h"
#include "signal/NumberFormat.h"

namespace {
const char* EncodingName(TSampleEncoding Encoding) {
  switch (Encoding) {
  case TSampleEncoding::seLinear:
    return "linear PCM";
  case TSampleEncoding::seFloat:
    return "IEEE float";
  case TSampleEncoding::seReserved:
    return "reserved";
  case TSampleEncoding::seMP3:
    return "MPEG audio";
  case TSampleEncoding::seADPCM:
    return "ADPCM";
  case TSampleEncoding::seMSADPCM:
    return "Microsoft ADPCM";
  case TSampleEncoding::seIMAADPCM:
    return "IMA ADPCM";
  case TSampleEncoding::seMuLaw:
    return "mu-law";
  case TSampleEncoding::seALaw:
    return "A-law";
  case TSampleEncoding::seOther:
    return "other";
  }
  return "unknown";
}

std::string FormatName(const TAudioFile& File) {
  if (&File.FileClass() == &TSofaFile::ClassType()) return "SOFA (AES69, netCDF-4)";
  for (std::size_t i = 0; i < AudioFileFormats().Count(); ++i) {
    const TAudioFileFormat& format = AudioFileFormats()[i];
    if (format.FileClass == &File.FileClass()) return format.Description;
  }
  return File.FileClass().Name;
}

void Field(const std::string& Name, const std::string& Value) {
  std::cout << std::left << std::setw(12) << (Name + ":") << ' ' << Value << '\n';
}

// The usual RIFF INFO ids by what they hold; others show as their id.
std::string InfoFieldName(const std::string& Id) {
  static const std::pair<const char*, const char*> names[] = {
      {"ISFT", "Software"}, {"ICRD", "Created"},   {"ICMT", "Comment"},  {"INAM", "Title"},
      {"IART", "Artist"},   {"ICOP", "Copyright"}, {"IENG", "Engineer"}, {"IGNR", "Genre"},
      {"IPRD", "Product"},  {"ISBJ", "Subject"},   {"ISRC", "Source"},   {"IKEY", "Keywords"}};
  for (const auto& [id, name] : names)
    if (Id == id) return name;
  return "INFO " + Id;
}

// The dimensions of a SOFA file and which of its responses were read.
void ShowSofaLayout(const TSofaFile& File) {
  const TSofaLayout& l = File.Layout();
  Field("SOFA", EscapedText(l.Conventions));
  Field("Dimensions", "M " + std::to_string(l.Measurements) + " (measurements), R " +
                          std::to_string(l.Receivers) + " (receivers), N " +
                          std::to_string(l.Samples) + " (samples), E " +
                          std::to_string(l.Emitters) + " (emitters)");
  Field("Read", "measurement " + std::to_string(l.Measurement) + ", emitter " +
                    std::to_string(l.Emitter) + ", " +
                    (l.Receiver ? "receiver " + std::to_string(*l.Receiver)
                                : std::string("every receiver as a channel")));
  if (!l.Title.empty()) Field("Title", EscapedText(l.Title));
  if (!l.Comment.empty()) Field("Comment", EscapedText(l.Comment));
}

void ShowInfo(const std::string& FileName, bool Verbose) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForDescription(FileName);
  Field("File", FileName);
  Field("Format", FormatName(*file));
  if (const auto* wave = dynamic_cast<const TWaveFile*>(file.get())) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "0x%04X", wave->FormatTag());
    Field("Format tag", tag);
  }
  Field("Encoding", EncodingName(file->Encoding()));
  Field("Channels", std::to_string(file->Channels()));
  Field("Rate", FloatToStrGeneral(file->SampleRate(), 10) + " Hz");
  Field("Bits", std::to_string(file->BitsPerSample()));
  Field("Frames", std::to_string(file->SampleFrames()));
  Field("Duration", FloatToStrGeneral(file->Duration(), 6) + " s");
  if (const auto* sofa = dynamic_cast<const TSofaFile*>(file.get())) ShowSofaLayout(*sofa);
  if (const std::string shortfall = ShortfallText(*file); !shortfall.empty())
    Field("Truncated", "the file " + shortfall);
  if (Verbose)
    for (const std::string& repair : file->Repairs())
      Field("Repaired", repair);
  // Texts from the file are escaped: they could hold terminal controls.
  for (const auto& tag : file->Tags()) {
    if (const auto* info = dynamic_cast<const TInfoListTag*>(tag.get())) {
      for (const TInfoField& field : info->Fields())
        Field(InfoFieldName(EscapedText(field.Id)), EscapedText(field.Text));
      continue;
    }
    Field("Tag", EscapedText(tag->TagName() + ": " + tag->TagSummary()));
  }
  file->Close();
}
} // namespace

TCliCommand InfoCommand() {
  return {
      "info", "Show what the readers see in a WAV, AIFF, AU or SOFA file",
      [](CLI::App& Command) -> TCommandRun {
        auto fileName = std::make_shared<std::string>();
        auto verbose = std::make_shared<bool>(false);
        Command.add_option("FILE", *fileName, "the sound file (WAV, AIFF, AU or SOFA)")->required();
        Command.add_flag("-v,--verbose", *verbose,
                         "also list what the reader repaired in the file (a wrong size, a "
                         "missing chunk), a line each");
        AddSofaOptions(Command);
        return [fileName, verbose] { ShowInfo(*fileName, *verbose); };
      }};
}
