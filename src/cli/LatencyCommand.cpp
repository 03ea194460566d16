// "latency": the real round trip through the chosen channels, against what
// the driver reports, and the additional latency that makes them agree.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "asio/AsioHost.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/DeviceOptions.h"
#include "cli/NumberChecks.h"
#include "measurement/RoundTripLatency.h"

TCliCommand LatencyCommand() {
  return {"latency",
          "Measure the round trip through the chosen output and input, to set the additional "
          "latency exactly",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TDeviceOptions>();
            auto settings = std::make_shared<TRoundTripLatencySettings>();
            AddDeviceOptions(Command, *options);
            Command
                .add_option("--max-delay", settings->MaxDelaySeconds,
                            "the longest round trip looked for, in seconds (0.01 to 10, default "
                            "1; the recording runs this long)")
                ->check(FiniteRange(0.01, 10.0));
            return [options, settings] {
              TASIOHost host;
              OpenDevice(host, *options);
              const TRoundTripLatency result = MeasureRoundTripLatency(host, *settings);
              host.ServiceDriverRequests();
              if (!result.Found)
                throw ECommandError(TCommandErrorCode::ceFailed,
                                    result.Problem.empty()
                                        ? "No return of the test sweep was found: check that "
                                          "the output is connected to the input."
                                        : result.Problem);
              std::cout << "reported " << result.Reported << " samples\n"
                        << "measured " << result.Measured << " samples\n"
                        << "additional " << result.Additional() << " samples\n";
            };
          }};
}
