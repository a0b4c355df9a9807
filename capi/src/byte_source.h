// SPDX-License-Identifier: MIT
#pragma once
// Where a recording's bytes come from: a file named by its path, or bytes held in memory.

#include <memory>
#include <string>
#include <vector>

#include "ibt/buffered_reader.h"
#include "ibt/result.h"

namespace ibt_capi {

struct ByteSource {
  std::string path;                  // the file's path; empty for bytes in memory
  std::vector<unsigned char> bytes;  // the recording, when it is held in memory
  bool in_memory = false;

  /// A new input over the source, from its first byte. It never reports a file of its own, so
  /// that no name given to a tool's run can be taken for the recording itself.
  [[nodiscard]] ibt::Result<std::unique_ptr<ibt::ByteInput>> open() const;
};

}  // namespace ibt_capi
