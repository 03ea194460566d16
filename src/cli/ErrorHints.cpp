#include "cli/ErrorHints.h"

namespace {
struct THint {
  const char* Contains;
  const char* Hint;
};

const THint kHints[] = {
    {"Wrong IR Size: ",
     "The recording was not longer than the excitation: raise --max-length (0 for no limit) or "
     "choose a shorter --size."},
    {"\"Max. Length\"", "\"Max. Length\" is --max-length here."},
    {"No DATA found!", "The file holds no sample data: check that it is a complete sound file."},
    {"No Format Description!",
     "The file has no format description: check that it is a complete sound file."},
};
} // namespace

std::string HintFor(const std::string& Message) {
  for (const THint& hint : kHints)
    if (Message.find(hint.Contains) != std::string::npos) return hint.Hint;
  return {};
}
