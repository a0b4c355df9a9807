# SPDX-License-Identifier: MIT
# Cross-build for 64-bit Windows with Debian's mingw-w64 (POSIX threads variant, GCC 12).
# Executables are linked statically: they need no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(IBT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${IBT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${IBT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${IBT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${IBT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and test discovery run the programs under Wine, with its prefix inside the build folder.
find_program(IBT_WINE NAMES wine wine64)
if(IBT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;${CMAKE_BINARY_DIR}/wine-prefix")
endif()
