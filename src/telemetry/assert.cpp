// SPDX-License-Identifier: MIT
#include "telemetry/assert.h"

#include <cstdio>
#include <cstdlib>

namespace ibt::detail {

void assertion_failed(const char* file, int line, const char* condition, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, condition, what);
  // The flush comes before abort so the message is written to standard error before the process
  // ends.
  std::fflush(stderr);
  std::abort();
}

}  // namespace ibt::detail
