// SPDX-License-Identifier: MIT
// open_error PATH: opens PATH for reading with the C library alone and, when that fails, prints
// the error's code and the C library's text for it ("44\tNo such file or directory"). Built as a
// WASI module, it shows the form an error takes there without the tools' own platform code.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file != nullptr) {
    std::fclose(file);
    return 0;
  }
  const int code = errno;
  std::printf("%d\t%s", code, std::strerror(code));
  return 0;
}
