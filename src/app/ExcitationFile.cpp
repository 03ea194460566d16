#include "app/ExcitationFile.h"

#include <stdexcept>

TSingleArray ReadExcitationFile(const std::string& FileName) {
  throw std::runtime_error("Cannot read \"" + FileName +
                           "\": this build has no WAV reader yet. Choose a generated excitation.");
}
