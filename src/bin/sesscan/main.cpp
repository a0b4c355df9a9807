// SPDX-License-Identifier: MIT
// sesscan: analyses a whole IBT recording and writes one session document.

#include <string>
#include <vector>

#include "sesscan/run.h"
#include "telemetry/console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = ibt::platform::start_process(argc, argv);
  ibt::FileSink out(ibt::platform::standard_output());
  ibt::FileSink err(ibt::platform::standard_error());
  return sesscan::run(args, ibt::Console{out, err});
}
