#pragma once
// Destinations of text: standard output and error, an output file, or memory (tests).

#include <string>
#include <string_view>

#include "telemetry/result.h"

namespace telemetry {

class TextSink {
 public:
  virtual ~TextSink() = default;
  /// Takes all of text or fails.
  virtual Result<void> write(std::string_view text) = 0;
};

/// Collects text in memory.
class StringSink : public TextSink {
 public:
  Result<void> write(std::string_view text) override {
    text_.append(text);
    return {};
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Writes to a file descriptor: interrupted writes are repeated, a write of zero bytes is the
/// WriteZero error, other failures the operating-system error.
class FdSink : public TextSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  Result<void> write(std::string_view text) override;
  int fd() const { return fd_; }

 private:
  int fd_;
};

/// Opens a file with open(2) flags without waiting on a FIFO (no writer for a read, no reader for
/// a write: an empty read or ENXIO instead of a hang); later reads and writes block as usual.
/// Interrupted opens are repeated. Returns the descriptor or the operating-system error.
Result<int> open_without_waiting(const std::string& path, int flags, unsigned mode = 0);

/// Puts a read-only /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that files
/// opened later never take their numbers: a recording or an output file must not receive the
/// text meant for a closed standard stream. Writes to such a stream still fail (EBADF), as they
/// would on the closed descriptor.
void guard_standard_descriptors();

/// The two console streams of one run.
struct Console {
  TextSink& out;
  TextSink& err;
  /// Writes a message to standard error; a console that cannot take it is not an error.
  void message(std::string_view text) const { (void)err.write(text); }
};

}  // namespace telemetry
