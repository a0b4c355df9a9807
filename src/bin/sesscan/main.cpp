// SPDX-License-Identifier: MIT
// sesscan: analyses a whole IBT recording and writes one session document.

#include <string>
#include <vector>

#include "sesscan/run.h"
#include "telemetry/text_sink.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = telemetry::platform::start_process(argc, argv);
  telemetry::FileSink out(telemetry::platform::standard_output());
  telemetry::FileSink err(telemetry::platform::standard_error());
  return sesscan::run(args, telemetry::Console{out, err});
}
