// SPDX-License-Identifier: MIT
// runpick: extracts one lap of an IBT recording and writes it as one compact lap document.

#include <string>
#include <vector>

#include "runpick/run.h"
#include "telemetry/text_sink.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = telemetry::platform::start_process(argc, argv);
  telemetry::FileSink out(telemetry::platform::standard_output());
  telemetry::FileSink err(telemetry::platform::standard_error());
  return runpick::run(args, telemetry::Console{out, err});
}
