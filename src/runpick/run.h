// SPDX-License-Identifier: MIT
#pragma once
// The runpick run: command line, the order of the extraction, messages and exit status.

#include <span>
#include <string>

#include "telemetry/console.h"
#include "telemetry/output_file.h"

namespace runpick {

/// Runs runpick with the arguments as given (the program first) and returns the exit status: 0
/// after the lap document was written, 1 after the usage text, the lap listing or an error line.
int run(std::span<const std::string> args, const ibt::Console& console);

/// The same, with the files reached through `files` (tests and fuzz targets supply a recording
/// in memory, or an output file of their own).
int run_with(std::span<const std::string> args, const ibt::Console& console,
             const ibt::FileAccess& files);

}  // namespace runpick
