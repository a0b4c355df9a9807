// SPDX-License-Identifier: MIT
// os_error CODE: prints the description of a system error code as the tools print it, with the
// system's own text, for comparisons that must not hard-code that text.

#include <cstdio>
#include <cstdlib>

#include "ibt/error.h"
#include "ibt/error_text.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string text = ibt::describe(ibt::os_error(std::atoi(argv[1])));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
