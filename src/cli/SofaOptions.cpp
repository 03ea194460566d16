#include "cli/SofaOptions.h"

#include <CLI/CLI.hpp>

namespace {
TSofaSelection& Selection() {
  static TSofaSelection selection;
  return selection;
}
} // namespace

void AddSofaOptions(CLI::App& Command) {
  TSofaSelection& s = Selection();
  const auto index = CLI::NonNegativeNumber;
  Command
      .add_option("--measurement", s.Measurement,
                  "a SOFA file's measurement to read (from 0; default the first)")
      ->check(index);
  Command
      .add_option("--receiver", s.Receiver,
                  "a SOFA file's receiver to read (from 0; default: each, as the channels)")
      ->check(index);
  Command
      .add_option("--emitter", s.Emitter,
                  "a SOFA file's emitter to read (from 0; default the first)")
      ->check(index);
}

const TSofaSelection& CommandSofaSelection() {
  return Selection();
}
