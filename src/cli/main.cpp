// zezavo-cli: the measurement without a window. Results go to stdout,
// progress and errors to stderr. Exit codes: 0 success; 1 a measurement,
// device or file error; 2 a usage error; 3 saved, but the quality gate
// warned and --strict was given.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#include "asio/BoundedCall.h"
#include "asio/Diagnostics.h"
#include "asio/drivers/CompiledBackends.h"
#include "fft/FFTTables.h"
#include "fft/VectorChoice.h"
#include "signal/JsonText.h"

#include "cli/CliCommand.h"
#include "cli/CliErrorText.h"
#include "cli/CliErrors.h"

namespace {
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kStrictWarnings = 3;

// The command that was being parsed, or the program itself.
const CLI::App& Innermost(const CLI::App& App) {
  const CLI::App* app = &App;
  while (!app->get_subcommands().empty())
    app = app->get_subcommands().front();
  return *app;
}

std::string FullName(const CLI::App& App) {
  std::string name = App.get_name();
  for (const CLI::App* parent = App.get_parent(); parent; parent = parent->get_parent())
    name = parent->get_name() + " " + name;
  return name;
}

int Usage(const CLI::App& Program, const std::string& Message) {
  const CLI::App& command = Innermost(Program);
  const std::string name = FullName(command);
  std::cerr << name << ": " << Message << '\n';
  if (const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(command.get_formatter()))
    std::cerr << formatter->make_usage(&command, name);
  std::cerr << "Run \"" << name << " --help\" for more information.\n";
  return kUsage;
}
int Run(const CLI::App& Program, const TCommandRun& Command) {
  try {
    if (Command) Command();
    if (const std::size_t lost = JsonNonFiniteValues(); lost > 0)
      std::cerr << "zezavo-cli: Warning: " << lost << (lost == 1 ? " value" : " values")
                << " of the JSON output could not be computed (not a finite number) and "
                << (lost == 1 ? "is" : "are")
                << " written as null: check the options and the file that led to "
                << (lost == 1 ? "it" : "them") << ".\n";
    // A result that never reached stdout (a full disk, a closed pipe) is a
    // failure, not a success.
    std::cout.flush();
    if (!std::cout)
      throw std::runtime_error("The results could not be written to standard output (a full "
                               "disk or a closed pipe): check where stdout goes.");
    return 0;
  } catch (const EUsageError& error) {
    return Usage(Program, error.what());
  } catch (const EStrictWarnings& error) {
    std::cout.flush();
    std::cerr << "zezavo-cli: " << error.what() << '\n';
    return kStrictWarnings;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "zezavo-cli: " << CliErrorText(error) << '\n';
    return kFailure;
  }
}

// A driver call given up on may still be running inside its library (a
// thread waiting for a frozen server): the libraries' exit-time destructors
// must not run under it, so the program then leaves without them.
int Leave(int Code) {
  if (AbandonedLibraryCalls() == 0) return Code;
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(Code);
}
} // namespace

int main(int argc, char** argv) {
  // The process-wide tables come first, as in the window's start-up.
  InitializeFFTTables();
  if (const std::string& error = ProcessVectorChoice().Error; !error.empty()) {
    std::cerr << "zezavo-cli: " << error << "\n";
    return 2;
  }
  UseCompiledAsioDriverBackends();
  CLI::App program{"Zezavo measures impulse responses: it plays an excitation, records the "
                   "answer and deconvolves it.",
                   "zezavo-cli"};
  program.footer("Results (the saved file, the listings) go to stdout, progress and errors to "
                 "stderr.\nExit codes: 0 success; 1 a measurement, device or file error; 2 a "
                 "usage error; 3 saved, but the quality gate warned and --strict was given.\n"
                 "Every command has --help.");
  program.require_subcommand(1);
  // Given before or after the command's name.
  bool verbose = false;
  program.add_flag("-v,--verbose", verbose,
                   "also print what the driver host swallowed (a driver's errors), on stderr");
  program.fallthrough();
  TCommandRun run;
  for (const TCliCommand& command : CliCommands()) {
    CLI::App* sub = program.add_subcommand(command.Name, command.Description);
    TCommandRun runCommand = command.Declare(*sub);
    sub->callback([&run, runCommand] { run = runCommand; });
  }

  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return program.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return program.exit(help);
  } catch (const CLI::ParseError& error) {
    return Usage(program, error.what());
  }

  if (verbose)
    SetDiagnosticListener([](const TDiagnostic& Diagnostic) {
      std::cerr << "zezavo-cli: (" << Diagnostic.Where << ") " << Diagnostic.What << '\n';
    });
  return Leave(Run(program, run));
}
