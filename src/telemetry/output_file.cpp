#include "telemetry/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace telemetry {
namespace {

class FdOutputFile final : public OutputFile {
 public:
  explicit FdOutputFile(int fd) : sink_(fd) {}
  FdOutputFile(const FdOutputFile&) = delete;
  FdOutputFile& operator=(const FdOutputFile&) = delete;
  ~FdOutputFile() override {
    if (open_) ::close(sink_.fd());
  }

  Result<void> write(std::string_view text) override { return sink_.write(text); }

  Result<void> close() override {
    open_ = false;
    // After an interrupted close the descriptor is gone on Linux: not retried, not an error.
    if (::close(sink_.fd()) != 0 && errno != EINTR) return Failure(os_error(errno));
    return {};
  }

 private:
  FdSink sink_;
  bool open_ = true;
};

}  // namespace

Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path) {
  auto fd = open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!fd) return Failure(std::move(fd).error());
  return std::unique_ptr<OutputFile>(std::make_unique<FdOutputFile>(*fd));
}

bool names_input_file(const ByteInput& input, const std::string& path) {
  struct stat in_stat;
  struct stat out_stat;
  if (input.fd() < 0 || ::fstat(input.fd(), &in_stat) != 0) return false;
  if (::stat(path.c_str(), &out_stat) != 0) return false;
  return in_stat.st_dev == out_stat.st_dev && in_stat.st_ino == out_stat.st_ino;
}

}  // namespace telemetry
