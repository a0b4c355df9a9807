// SPDX-License-Identifier: MIT
#include "support/test_support.h"

namespace testing_support {

std::string os_error_text(std::string_view, int windows_code) {
  return telemetry::os_error(windows_code).describe();
}

bool posix_system() {
  return false;
}

}  // namespace testing_support
