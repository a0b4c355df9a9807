// SPDX-License-Identifier: MIT
#include "telemetry/output_file.h"

#include "telemetry/console.h"

namespace ibt {
namespace {

class NativeOutputFile final : public OutputFile {
 public:
  explicit NativeOutputFile(platform::NativeFile file) : sink_(file) {}
  NativeOutputFile(const NativeOutputFile&) = delete;
  NativeOutputFile& operator=(const NativeOutputFile&) = delete;
  // Closes the file only if close() was never called, and the error is ignored.
  ~NativeOutputFile() override {
    if (open_) (void)platform::close(sink_.file());
  }

  Result<void> write(std::string_view text) override { return sink_.write(text); }

  Result<void> close() override {
    // open_ is cleared before closing, so the destructor never closes the file a second time, even
    // when close reports a failure.
    open_ = false;
    return platform::close(sink_.file());
  }

 private:
  FileSink sink_;
  bool open_ = true;
};

}  // namespace

Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path) {
  auto file = platform::create_for_writing(path);
  if (!file) return Failure(std::move(file).error());
  // The concrete file is returned as an OutputFile pointer. An error from creating the file is
  // passed through unchanged.
  return std::unique_ptr<OutputFile>(std::make_unique<NativeOutputFile>(*file));
}

bool names_input_file(const ByteInput& input, const std::string& path) {
  return input.is_file_named(path);
}

}  // namespace ibt
