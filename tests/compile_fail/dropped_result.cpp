// SPDX-License-Identifier: MIT
// A Result dropped by its caller. Built once per DROPPED_RESULT_CASE with unused results as
// errors: case 0 uses every Result and must compile; case 1 drops one and must be refused with
// the compiler's word on the type's [[nodiscard]].

#include "ibt/result.h"

namespace {

ibt::Result<void> close_output() {
  return ibt::Failure(ibt::write_zero());
}

ibt::Result<int> record_count() {
  return 3;
}

}  // namespace

[[maybe_unused]] bool finish() {
#if DROPPED_RESULT_CASE == 1
  close_output();
#else
  if (!close_output()) return false;
#endif
  return record_count().has_value();
}
