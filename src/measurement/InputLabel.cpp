#include "measurement/InputLabel.h"

std::string InputLabel(int32_t Input, const std::string& Name) {
  return std::to_string(Input) + (Name.empty() ? "" : " (" + Name + ")");
}

std::string InputLabel(int32_t Input, const std::vector<std::string>& Names) {
  const bool named = Input >= 0 && static_cast<std::size_t>(Input) < Names.size();
  return InputLabel(Input, named ? Names[static_cast<std::size_t>(Input)] : std::string());
}
