// SPDX-License-Identifier: MIT
#include "telemetry/console.h"

namespace ibt {

Result<void> FileSink::write(std::string_view text) {
  while (!text.empty()) {
    auto n = platform::write_some(file_, text.data(), text.size());
    if (!n) return Failure(std::move(n).error());
    // A system write may take only part of the text, so the loop drops what was written and
    // retries; a zero-byte write ends it with WriteZero instead of looping forever.
    if (*n == 0) return Failure(write_zero());
    text.remove_prefix(*n);
  }
  return {};
}

}  // namespace ibt
