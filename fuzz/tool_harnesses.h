// SPDX-License-Identifier: MIT
#pragma once
// The harnesses of the two tools' whole runs: the bytes are the recording, read from memory, and
// a few header bytes that neither tool reads choose the command line. The document written with
// --output goes into memory too; only a recording named as its own output needs real files.

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "ibt/buffered_reader.h"
#include "runpick/run.h"
#include "scratch_files.h"
#include "sesscan/run.h"
#include "telemetry/console.h"
#include "telemetry/output_file.h"
#include "text_checks.h"

namespace ibtfuzz {

/// How the command line is chosen from the recording itself, from header bytes that neither tool
/// reads, so that every input is a plain recording and the fixture's defaults give the plain
/// command line:
///   byte 0, bit 0x10: sesscan --quiet
///   byte 0, bit 0x20: sesscan --output output.json
///   byte 0, bit 0x40: sesscan --output <the recording itself> (must be refused)
///   bytes 12 to 15:   runpick's lap number minus 1 (signed 32-bit, wrapping)
struct CommandChoice {
  bool quiet = false;
  bool output_file = false;
  bool output_is_input = false;
  std::int32_t lap = 1;
};

inline CommandChoice command_choice(Bytes data) {
  CommandChoice c;
  if (!data.empty()) {
    c.quiet = (data[0] & 0x10) != 0;
    c.output_file = (data[0] & 0x20) != 0;
    c.output_is_input = (data[0] & 0x40) != 0;
  }
  if (data.size() >= 16) {
    std::uint32_t v;
    std::memcpy(&v, data.data() + 12, 4);
    c.lap = static_cast<std::int32_t>(v + 1u);
  }
  return c;
}

/// An output file a run created, kept in memory.
struct MemoryFile {
  std::string path;
  std::string text;
  bool closed = false;
};

class MemoryOutputFile final : public ibt::OutputFile {
 public:
  explicit MemoryOutputFile(MemoryFile& file) : file_(file) {}
  ibt::Result<void> write(std::string_view text) override {
    file_.text.append(text);
    return {};
  }
  ibt::Result<void> close() override {
    file_.closed = true;
    return {};
  }

 private:
  MemoryFile& file_;
};

/// Files reached by a run: the recording is `data`, whatever the path; output files go into
/// `outputs` (a deque, which keeps each file in place while more are added).
inline ibt::FileAccess memory_files(Bytes data, std::deque<MemoryFile>& outputs) {
  ibt::FileAccess files;
  files.open_input = [data](const std::string&) -> ibt::Result<std::unique_ptr<ibt::ByteInput>> {
    return ibt::memory_input(data);
  };
  files.create_output =
      [&outputs](const std::string& path) -> ibt::Result<std::unique_ptr<ibt::OutputFile>> {
    outputs.push_back(MemoryFile{path, {}, false});
    return std::unique_ptr<ibt::OutputFile>(std::make_unique<MemoryOutputFile>(outputs.back()));
  };
  return files;
}

/// Checks the promise common to both tools: status 0 or 1; standard error never has an error line
/// before its last line; after status 1, nothing on standard output.
inline std::string check_common(int status, const std::string& out, const std::string& err) {
  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  const std::vector<std::string_view> lines = lines_of(err);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].starts_with("Error:")) return "an error line that is not the last line of stderr";
  }
  if (!err.empty() && err.back() != '\n') return "stderr does not end with a line feed";
  if (!is_valid_utf8(err)) return "stderr is not valid UTF-8";
  if (status == 1 && !out.empty()) return "stdout written by a failed run";
  return {};
}

/// The last line of err, or an empty view.
inline std::string_view last_line(const std::string& err) {
  const std::vector<std::string_view> lines = lines_of(err);
  return lines.empty() ? std::string_view() : lines.back();
}

/// The document on standard output: one JSON value and one line feed.
inline std::string check_stdout_document(const std::string& text) {
  if (!text.ends_with("}\n")) return "stdout does not end with the document and one line feed";
  if (!is_json_document(std::string_view(text).substr(0, text.size() - 1))) {
    return "stdout is not one JSON document";
  }
  return {};
}

/// sesscan naming the recording as its output, on real files: the run must refuse and leave the
/// recording as it was.
inline std::string sesscan_output_over_input(Bytes data, bool quiet) {
  ScratchDir& dir = ScratchDir::instance();
  write_whole_file(dir.recording(), data);
  std::vector<std::string> args{"sesscan", dir.recording(), "--output", dir.recording()};
  if (quiet) args.emplace_back("--quiet");
  ibt::StringSink out;
  ibt::StringSink err;
  const int status = sesscan::run(args, ibt::Console{out, err});

  if (std::string problem = check_common(status, out.text(), err.text()); !problem.empty())
    return problem;
  if (read_whole_file(dir.recording()) != as_text(data))
    return "the recording was changed by the run";
  if (status == 0) return "output over the recording was not refused";
  if (!last_line(err.text()).starts_with("Error: ")) return "failed run without an error line";
  if (err.text().find("Output written") != std::string::npos)
    return "output written over the recording";
  return {};
}

/// sesscan on the bytes as a recording.
inline std::string sesscan_run(Bytes data) {
  const CommandChoice choice = command_choice(data);
  if (choice.output_is_input) return sesscan_output_over_input(data, choice.quiet);

  std::vector<std::string> args{"sesscan", "recording.ibt"};
  if (choice.output_file) args.insert(args.end(), {"--output", "output.json"});
  if (choice.quiet) args.emplace_back("--quiet");

  ibt::StringSink out;
  ibt::StringSink err;
  std::deque<MemoryFile> outputs;
  const int status = sesscan::run_with(args, ibt::Console{out, err}, memory_files(data, outputs));

  if (std::string problem = check_common(status, out.text(), err.text()); !problem.empty())
    return problem;
  if (outputs.size() > 1) return "more than one output file created";
  if (!choice.output_file && !outputs.empty()) return "an output file created without --output";
  for (const MemoryFile& file : outputs) {
    if (!file.closed) return "the output file was not closed";
  }
  if (status == 1) {
    if (!last_line(err.text()).starts_with("Error: ")) return "failed run without an error line";
    return {};
  }
  if (choice.quiet && !err.text().empty()) return "--quiet run wrote to stderr";
  if (!choice.quiet && !err.text().ends_with("Done!\n"))
    return "successful run does not end with Done!";
  if (choice.output_file) {
    if (!out.text().empty()) return "stdout written although --output was given";
    if (outputs.size() != 1 || outputs[0].path != "output.json") {
      return "no output file after a successful run";
    }
    if (!is_json_document(outputs[0].text)) return "the output file is not one JSON document";
    return {};
  }
  return check_stdout_document(out.text());
}

/// runpick on the bytes as a recording, with the lap number the header bytes choose.
inline std::string runpick_run(Bytes data) {
  const CommandChoice choice = command_choice(data);
  const std::vector<std::string> args{"runpick", "recording.ibt", std::to_string(choice.lap)};

  ibt::StringSink out;
  ibt::StringSink err;
  std::deque<MemoryFile> outputs;
  const int status = runpick::run_with(args, ibt::Console{out, err}, memory_files(data, outputs));

  if (std::string problem = check_common(status, out.text(), err.text()); !problem.empty())
    return problem;
  if (!outputs.empty()) return "runpick created an output file";
  const std::string& text = out.text();
  if (status == 1) {
    if (last_line(err.text()).starts_with("Error: ")) return {};
    // The lap was not found: the listing is the whole of stderr.
    const std::string head =
        "Lap " + std::to_string(choice.lap) + " not found or invalid. Available laps:\n";
    if (!err.text().starts_with(head))
      return "failed run with neither an error line nor the lap listing";
    for (std::string_view line : lines_of(std::string_view(err.text()).substr(head.size()))) {
      if (!line.starts_with("  Lap ")) return "a lap listing line of another form";
    }
    return {};
  }
  if (std::string problem = check_stdout_document(text); !problem.empty()) return problem;
  if (has_white_space_outside_strings(text.substr(0, text.size() - 1))) {
    return "white space in the compact document";
  }
  return {};
}

}  // namespace ibtfuzz
