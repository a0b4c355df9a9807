// SPDX-License-Identifier: MIT
#pragma once
// The sesscan run: command line, the order of the analysis, progress messages, output.

#include <optional>
#include <span>
#include <string>

#include "telemetry/console.h"
#include "telemetry/output_file.h"

namespace sesscan {

struct RunOptions {
  std::string program;
  std::string path;
  std::optional<std::string> output_path;
  bool quiet = false;
};

/// Takes the arguments as given (the program first). Nothing when there is no path argument.
std::optional<RunOptions> parse_command_line(std::span<const std::string> args);

/// Runs sesscan and returns the exit status: 0 after the document was written, 1 after the
/// usage text or an error line.
int run(std::span<const std::string> args, const ibt::Console& console);

/// The same, with the files reached through `files` (tests and fuzz targets supply a recording
/// in memory, or an output file of their own).
int run_with(std::span<const std::string> args, const ibt::Console& console,
             const ibt::FileAccess& files);

}  // namespace sesscan
