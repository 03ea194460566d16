#include "cli/FileChannels.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "analysis/ParallelFor.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/MemoryBudget.h"

std::vector<int32_t> FileChannels(const std::string& File, std::optional<int32_t> Channel,
                                  const std::function<void(TFrame Frames, double Rate)>& Check) {
  int32_t count = 0;
  {
    const std::unique_ptr<TAudioFile> header = OpenAudioFileForReading(File);
    count = header->Channels();
    Check(header->SampleFrames(), header->SampleRate());
  }
  if (Channel && *Channel >= count)
    throw ECommandError(TCommandErrorCode::ceNoSuchChannel,
                        "\"" + File + "\" has " + std::to_string(count) +
                            (count == 1 ? " channel" : " channels") + ": --channel " +
                            std::to_string(*Channel) + " is not among them (they count from 0).");
  std::vector<int32_t> channels;
  for (int32_t c = Channel.value_or(0); c < (Channel ? *Channel + 1 : count); ++c)
    channels.push_back(c);
  return channels;
}

int32_t FilesInFlight(const std::vector<std::string>& Files,
                      const std::function<std::size_t(TFrame Frames)>& BytesOf) {
  TFrame longest = 0;
  for (const std::string& file : Files) {
    try {
      longest = std::max(longest, OpenAudioFileForReading(file)->SampleFrames());
    } catch (const std::exception&) {
      // Told when the file's turn comes.
    }
  }
  return std::clamp<int32_t>(
      static_cast<int32_t>(AnalysisMemoryBudget() / std::max<std::size_t>(BytesOf(longest), 1)), 1,
      UsableCores());
}

std::size_t TellFileErrors(const std::vector<std::string>& Errors) {
  if (Errors.size() == 1 && !Errors[0].empty())
    throw ECommandError(TCommandErrorCode::ceFilesFailed, Errors[0]);
  std::size_t failed = 0;
  for (const std::string& error : Errors) {
    if (error.empty()) continue;
    std::cerr << "zezavo-cli: " << error << '\n';
    ++failed;
  }
  return failed;
}

void ThrowIfFilesFailed(std::size_t Failed, std::size_t Files) {
  if (Failed)
    throw ECommandError(TCommandErrorCode::ceFilesFailed,
                        std::to_string(Failed) + " of " + std::to_string(Files) +
                            " files could not be analysed: see above.");
}
