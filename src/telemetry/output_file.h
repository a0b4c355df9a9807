// SPDX-License-Identifier: MIT
#pragma once
// The file a document is written into, created by path only once there is a document to write.

#include <functional>
#include <memory>
#include <string>

#include "ibt/buffered_reader.h"
#include "ibt/result.h"
#include "ibt/text_sink.h"

namespace ibt {

/// A created (or truncated) file that takes text; closing it can fail, and a failed close means
/// the text may not have been kept.
class OutputFile : public TextSink {
 public:
  /// Closes the file and reports the system's error if closing failed. Called at most once.
  virtual Result<void> close() = 0;
};

/// Creates or truncates path for writing (on POSIX systems with permissions 0666 less the umask).
/// A FIFO without a reader is an error (ENXIO) rather than a wait.
Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path);

/// Creates the output file of a run (a test supplies its own).
using OutputCreator = std::function<Result<std::unique_ptr<OutputFile>>(const std::string& path)>;

/// Whether path names the file the input reads (the same device and file number); false when
/// either cannot be examined.
bool names_input_file(const ByteInput& input, const std::string& path);

/// How a run reaches the files named on its command line.
struct FileAccess {
  InputOpener open_input = open_file_input;
  OutputCreator create_output = create_output_file;
};

}  // namespace ibt
