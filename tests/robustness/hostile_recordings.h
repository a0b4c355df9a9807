// SPDX-License-Identifier: MIT
#pragma once
// Damaged and hostile recordings, with what each tool ends with on each: the table that the tools'
// robustness test and the C interface's test both run.

#include <functional>
#include <string>
#include <vector>

namespace hostile {

struct Expect {
  int status;
  std::string last_line;
};

struct Case {
  const char* name;
  std::function<std::string()> recording;
  Expect sesscan;
  Expect runpick;
  int lap = 1;  // runpick's lap number
};

/// Every case, in the order of the table.
std::vector<Case> cases();

}  // namespace hostile
