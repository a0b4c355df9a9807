// SPDX-License-Identifier: MIT
#include "support/test_support.h"
#include "telemetry/error_text.h"

namespace testing_support {

std::string os_error_text(std::string_view, int windows_code) {
  return telemetry::describe(telemetry::os_error(windows_code));
}

bool posix_system() {
  return false;
}

}  // namespace testing_support
