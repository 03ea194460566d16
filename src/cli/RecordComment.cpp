#include "cli/RecordComment.h"

#include <memory>

#include "audiofile/InfoChunk.h"
#include "cli/AudioFileReading.h"

std::string RecordComment(const std::string& FileName) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForDescription(FileName);
  std::string comment;
  for (const auto& tag : file->Tags())
    if (const auto* info = dynamic_cast<const TInfoListTag*>(tag.get()))
      for (const TInfoField& field : info->Fields())
        if (field.Id == "ICMT") comment = field.Text;
  file->Close();
  return comment;
}
