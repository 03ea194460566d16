// The "what was measured" part of a report: the file as its reader sees
// it and the record the measurement wrote into its INFO chunk.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "analysis/HarmonicWindows.h"

#include "audiofile/InfoChunk.h"
#include "cli/AudioFileReading.h"
#include "cli/ReportSections.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/ProvenanceItems.h"
#include "signal/NumberFormat.h"

namespace {
// The record's own fields by what they hold; others by their id.
std::string FieldName(const std::string& Id) {
  if (Id == "ISFT") return "Software";
  if (Id == "ICRD") return "Date";
  if (Id == "ITID") return "Take";
  return "INFO " + Id;
}
} // namespace

TReportPart RecordPart(const std::string& File) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForDescription(File);
  TReportPart part{"Measurement", {}};
  TReportTable table;
  table.Rows = {{"File", File},
                {"Channels", std::to_string(file->Channels())},
                {"Sample rate", FloatToStrGeneral(file->SampleRate(), 10) + " Hz"},
                {"Bits", std::to_string(file->BitsPerSample())},
                {"Length", std::to_string(file->SampleFrames()) + " frames, " +
                               FloatToStrGeneral(file->Duration(), 6) + " s"}};
  std::vector<TReportBlock> after;
  bool record = false;
  for (const auto& tag : file->Tags()) {
    const auto* info = dynamic_cast<const TInfoListTag*>(tag.get());
    if (!info) continue;
    for (const TInfoField& field : info->Fields()) {
      if (field.Id != "ICMT") {
        table.Rows.push_back({FieldName(field.Id), field.Text});
        continue;
      }
      for (const TProvenanceItem& item : ProvenanceItems(field.Text)) {
        // Another program's comment has no keys: it is shown, but no record.
        record = record || !item.Key.empty();
        if (item.Key == "Warnings") {
          after.push_back(
              item.Value == "none"
                  ? TReportRemark{TRemarkKind::rkNote, "The quality gate found nothing "
                                                       "to warn of."}
                  : TReportRemark{TRemarkKind::rkWarning, "Quality gate: " + item.Value});
          continue;
        }
        table.Rows.push_back({item.Key.empty() ? "Comment" : item.Key, item.Value});
      }
    }
  }
  file->Close();
  // The record's rate is the header's: said once.
  if (std::any_of(table.Rows.begin(), table.Rows.end(),
                  [](const std::vector<std::string>& Row) { return Row.front() == "Rate"; }))
    std::erase_if(table.Rows,
                  [](const std::vector<std::string>& Row) { return Row.front() == "Sample rate"; });
  std::string harmonics;
  for (int order = 2; HasHarmonicFiles(File) && order <= kHighestHarmonicOrder; ++order) {
    const std::string name = HarmonicFileName(File, order);
    if (!std::filesystem::exists(name)) break;
    harmonics += (harmonics.empty() ? "" : ", ") + name;
  }
  if (!harmonics.empty()) table.Rows.push_back({"Harmonic files", harmonics});
  part.Blocks.push_back(std::move(table));
  if (!record)
    part.Blocks.push_back(TReportRemark{
        TRemarkKind::rkNote, "The file holds no measurement record (it was not saved by a "
                             "measurement of this program): only what its header says is shown."});
  for (TReportBlock& block : after)
    part.Blocks.push_back(std::move(block));
  return part;
}
