// SPDX-License-Identifier: MIT
#pragma once
// The fuzz harnesses by name. A harness takes arbitrary bytes, runs its entry point on them and
// checks what the entry point promises; it returns an empty string when every check held and a
// description of the broken promise otherwise. The libFuzzer targets (fuzz_target.cpp) abort on
// a description; the replay test of the normal suite (tests/robustness/replay_test.cpp) reports
// it. Header-only, so that both builds share the harnesses.

#include <string>
#include <string_view>

#include "bytes.h"
#include "text_harnesses.h"
#include "tool_harnesses.h"
#include "writer_harness.h"

namespace ibtfuzz {

struct Target {
  const char* name;
  std::string (*check)(Bytes);
};

inline constexpr Target kTargets[] = {
#define IBT_FUZZ_HARNESS(name) {#name, name},
#include "targets.def"
#undef IBT_FUZZ_HARNESS
};

inline const Target* find_target(std::string_view name) {
  for (const Target& t : kTargets) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

}  // namespace ibtfuzz
