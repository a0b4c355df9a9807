// SPDX-License-Identifier: MIT
#include "documents.h"

#include <memory>
#include <string>
#include <vector>

#include "runpick/run.h"
#include "sesscan/run.h"
#include "telemetry/console.h"
#include "telemetry/output_file.h"

namespace ibt_capi {
namespace {

/// Hands text to the caller's writer; once the writer stops, every later write fails.
class WriterSink : public ibt::OutputFile {
 public:
  explicit WriterSink(const DocumentWriter& write) : write_(write) {}
  ibt::Result<void> write(std::string_view text) override {
    if (stopped_ || (!text.empty() && !write_(text))) {
      stopped_ = true;
      return ibt::Failure(ibt::write_zero());
    }
    return {};
  }
  ibt::Result<void> close() override { return {}; }
  [[nodiscard]] bool stopped() const { return stopped_; }

 private:
  const DocumentWriter& write_;
  bool stopped_ = false;
};

/// Hands the sink to a tool as its output file, as many times as the tool creates it.
class BorrowedOutput : public ibt::OutputFile {
 public:
  explicit BorrowedOutput(WriterSink& sink) : sink_(sink) {}
  ibt::Result<void> write(std::string_view text) override { return sink_.write(text); }
  ibt::Result<void> close() override { return sink_.close(); }

 private:
  WriterSink& sink_;
};

/// The last line of text without its line feed.
std::string last_line(const std::string& text) {
  std::string_view t(text);
  if (t.ends_with('\n')) t.remove_suffix(1);
  const std::size_t start = t.rfind('\n');
  return std::string(start == std::string_view::npos ? t : t.substr(start + 1));
}

struct ToolRun {
  int status = 0;
  std::string err;
};

/// Runs a tool's driver on the source, with the document going to sink and standard error kept.
template <class Run>
ToolRun run_tool(Run run, std::vector<std::string> args, const ByteSource& source,
                 WriterSink& sink) {
  ibt::StringSink err;
  const ibt::Console console{sink, err};
  ibt::FileAccess files;
  files.open_input = [&source](const std::string&) { return source.open(); };
  files.create_output =
      [&sink](const std::string&) -> ibt::Result<std::unique_ptr<ibt::OutputFile>> {
    return std::unique_ptr<ibt::OutputFile>(std::make_unique<BorrowedOutput>(sink));
  };
  ToolRun r;
  r.status = run(std::span<const std::string>(args), console, files);
  r.err = err.text();
  return r;
}

/// The name the tools are given for the recording; it appears in no output of a quiet run.
std::string source_name(const ByteSource& source) {
  return source.in_memory ? std::string("recording.ibt") : source.path;
}

}  // namespace

DocumentOutcome session_document(const ByteSource& source, const DocumentWriter& write) {
  WriterSink sink(write);
  const ToolRun r = run_tool(
      sesscan::run_with, {"sesscan", source_name(source), "--quiet", "--output", "document.json"},
      source, sink);
  if (sink.stopped()) return {DocumentOutcome::Kind::Stopped, "the document's writer stopped"};
  if (r.status == 0) return {};
  return {DocumentOutcome::Kind::Failed, last_line(r.err)};
}

DocumentOutcome lap_document(const ByteSource& source, std::int32_t lap,
                             const DocumentWriter& write) {
  WriterSink sink(write);
  const ToolRun r = run_tool(runpick::run_with,
                             {"runpick", source_name(source), std::to_string(lap)}, source, sink);
  if (sink.stopped()) return {DocumentOutcome::Kind::Stopped, "the document's writer stopped"};
  if (r.status == 0) return {};
  const std::string line = last_line(r.err);
  // Every failure ends in the error line; a lap that is not offered ends in the listing, which is
  // all that is written then.
  if (line.starts_with("Error: ")) return {DocumentOutcome::Kind::Failed, line};
  return {DocumentOutcome::Kind::LapNotFound, r.err};
}

}  // namespace ibt_capi
