// SPDX-License-Identifier: MIT
#pragma once
// The session-information text: venue, run, entries and timing, in the indented key: value
// layout the tools scan. Text is windows-1252, as in the recordings this generator imitates.

#include <cstdint>
#include <string>
#include <vector>

#include "drive.h"

namespace ibtgen {

struct Venue {
  std::string name;  // windows-1252
  std::string short_name;
  std::string config;  // may be empty
  std::string town;
  int track_id = 0;
  std::string session_type;
};

Venue make_venue(std::uint64_t seed);

/// Sector start positions (fractions of a lap, the first 0), rounded as written in the text.
std::vector<double> sector_starts(std::uint64_t seed, int sectors);

/// The whole text, NUL-padded to a multiple of 64 bytes.
std::string session_text(const World& world, const Venue& venue, const std::vector<double>& sectors,
                         double session_seconds);

}  // namespace ibtgen
