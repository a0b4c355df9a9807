// SPDX-License-Identifier: MIT
// Writes the hostile recordings of the tools' robustness table into a folder, for the Python
// package's tests: NN.ibt for each case and cases.tsv with one line per case:
// file, name, runpick's lap, then status and last line of standard error of sesscan and runpick.

#include <cstdio>
#include <string>

#include "robustness/hostile_recordings.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::string table;
  int n = 0;
  for (const hostile::Case& c : hostile::cases()) {
    const std::string file = std::to_string(n++) + ".ibt";
    if (!testing_support::write_file(folder + "/" + file, c.recording())) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), file.c_str());
      return 1;
    }
    table += file + "\t" + c.name + "\t" + std::to_string(c.lap) + "\t" +
             std::to_string(c.sesscan.status) + "\t" + c.sesscan.last_line + "\t" +
             std::to_string(c.runpick.status) + "\t" + c.runpick.last_line + "\n";
  }
  return testing_support::write_file(folder + "/cases.tsv", table) ? 0 : 1;
}
