// SPDX-License-Identifier: MIT
#pragma once
// The lap-number argument: an optional sign and decimal digits forming a signed 32-bit integer.

#include <cstdint>
#include <string_view>

#include "ibt/result.h"

namespace runpick {

/// Parses text as a signed 32-bit decimal integer ("+7", "-1", "007"). Fails with the ParseInt
/// error whose kind is Empty, InvalidDigit, PosOverflow or NegOverflow; the characters are
/// scanned left to right and the first problem met decides the kind.
ibt::Result<std::int32_t> parse_lap_number(std::string_view text);

}  // namespace runpick
