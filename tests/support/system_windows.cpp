// SPDX-License-Identifier: MIT
#include "ibt/error_text.h"
#include "support/test_support.h"

namespace testing_support {

// Windows expects ibt's own description of the OS error built from windows_code.
std::string os_error_text(std::string_view, int windows_code) {
  return ibt::describe(ibt::os_error(windows_code));
}

bool posix_system() {
  return false;
}

}  // namespace testing_support
