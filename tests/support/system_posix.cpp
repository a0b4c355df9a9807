// SPDX-License-Identifier: MIT
#include "support/test_support.h"

namespace testing_support {

// POSIX systems expect the Linux text as written, whatever the Windows code.
std::string os_error_text(std::string_view linux_text, int) {
  return std::string(linux_text);
}

bool posix_system() {
  return true;
}

}  // namespace testing_support
