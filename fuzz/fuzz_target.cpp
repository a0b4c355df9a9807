// SPDX-License-Identifier: MIT
// One libFuzzer target: LLVMFuzzerTestOneInput runs the harness named by IBT_FUZZ_TARGET (a
// compile definition) and aborts with its description when a check fails. Built with
// -fsanitize=fuzzer for fuzzing, or with replay_main.cpp to run saved inputs.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "targets.h"

#ifndef IBT_FUZZ_TARGET
#error "IBT_FUZZ_TARGET names the harness"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ibtfuzz::Target* const target = ibtfuzz::find_target(IBT_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz harness named %s\n", IBT_FUZZ_TARGET);
    std::abort();
  }
  const std::string problem = target->check(ibtfuzz::Bytes(data, size));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", target->name, problem.c_str());
    std::abort();
  }
  return 0;
}
