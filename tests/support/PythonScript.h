#pragma once
// Runs a script under the system's python3 (with scipy and numpy where
// scripts/install-deps put them): an oracle that nobody here wrote.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Script's standard output, or nothing when python3 is missing or the
// script failed (its error output then goes to the test's stderr).
inline std::optional<std::string> RunPythonScript(const std::string& Script,
                                                  const std::vector<std::string>& Arguments = {}) {
  namespace fs = std::filesystem;
  const fs::path python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::random_device seed;
  const fs::path file =
      fs::temp_directory_path() / ("zezavo-oracle-" + std::to_string(seed()) + ".py");
  std::ofstream(file) << Script;
  std::string command = python.string() + " '" + file.string() + "'";
  for (const std::string& argument : Arguments)
    command += " '" + argument + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
  }
  const int status = pipe ? pclose(pipe) : -1;
  fs::remove(file);
  if (status != 0) return std::nullopt;
  return out;
}
