// SPDX-License-Identifier: MIT
#include "telemetry/document_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kMax = 4294967295u;

// A record's "ts" in both documents from the same two times: the session document rounds half
// away from zero, the lap document truncates; both saturate to 0..4294967295 and give 0 for NaN.
// The milliseconds in the comments are (session_time - start_time) * 1000 in 64-bit arithmetic,
// worked out in Python.
TEST(DocumentForms, TimeSinceTheLapStartRoundedOrTruncated) {
  struct Case {
    double session_time;
    double start_time;
    std::uint32_t session_ms;
    std::uint32_t lap_ms;
  };
  constexpr Case kCases[] = {
      {0.0, 0.0, 0, 0},
      {0.0005, 0.0, 1, 0},                          // 0.5
      {0.0015, 0.0, 2, 1},                          // 1.5
      {0.0025, 0.0, 3, 2},                          // 2.5: away from zero, not to even
      {0.0625, 0.0, 63, 62},                        // 62.5
      {100.3125, 100.25, 63, 62},                   // 62.5 from a start that is not 0
      {100.0166666, 100.0, 17, 16},                 // 16.6666
      {3600.0625, 0.0, 3600063, 3600062},           // 3600062.5
      {2147483.6475, 0.0, 2147483648, 2147483647},  // 2147483647.5: past 31 bits, unsigned
      {4294967.2945, 0.0, kMax, 4294967294},        // 4294967294.5
      {4294967.2955, 0.0, kMax, kMax},              // 4294967295.5 rounds to 2^32: saturated
      {5e6, 0.0, kMax, kMax},                       // 5e9
      {1e300, -1e300, kMax, kMax},
      // Records before the lap's start.
      {9.9996, 10.0, 0, 0},  // -0.4 rounds to -0
      {0.0, 0.0625, 0, 0},   // -62.5
      {0.0, 1e300, 0, 0},
      // Values that are not numbers or not finite.
      {kInf, 0.0, kMax, kMax},
      {-kInf, 0.0, 0, 0},
      {kInf, kInf, 0, 0},  // inf - inf is NaN
      {kNaN, 0.0, 0, 0},
      {1.0, kNaN, 0, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ibt::session_document_time_ms(c.session_time, c.start_time), c.session_ms)
        << c.session_time << " - " << c.start_time;
    EXPECT_EQ(ibt::lap_document_time_ms(c.session_time, c.start_time), c.lap_ms)
        << c.session_time << " - " << c.start_time;
  }
}

}  // namespace
