// sesscan: analyses a whole IBT recording and writes one session document.

#include <csignal>
#include <string>
#include <vector>

#include "sesscan/run.h"
#include "telemetry/text_sink.h"

int main(int argc, char** argv) {
  // A closed pipe then fails the write with an error value instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  telemetry::guard_standard_descriptors();
  std::vector<std::string> args(argv, argv + argc);
  telemetry::FdSink out(1);
  telemetry::FdSink err(2);
  return sesscan::run(args, telemetry::Console{out, err});
}
