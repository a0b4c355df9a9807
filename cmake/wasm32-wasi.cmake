# SPDX-License-Identifier: MIT
# Cross-build for WebAssembly (WASI preview 1) with Debian's clang 19 and lld 19: the C++ library
# from libc++-19-dev-wasm32 and libc++abi-19-dev-wasm32, the C library from wasi-libc, the
# compiler's runtime from libclang-rt-19-dev-wasm32, all under /usr.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 has no platform file for WASI: ours is in cmake/wasi/Platform.
set(CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/wasi ${CMAKE_MODULE_PATH})

set(IBT_WASI_TRIPLE wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET ${IBT_WASI_TRIPLE})
set(CMAKE_SYSROOT /usr)

# Only the target's headers: without -nostdlibinc clang would also search the host's
# /usr/include and /usr/local/include, after the target's own folders, and take a host header
# silently. The target's C++ library is built without exceptions. Two features of WebAssembly 2.0
# that every current browser and Node have: bulk memory (a copy of bytes is one instruction
# instead of a call into the C library's byte loop, a fifth of a session run without it) and
# float-to-integer conversions that do not trap (the code saturates them itself).
set(CMAKE_CXX_FLAGS_INIT "-nostdlibinc -isystem /usr/include/${IBT_WASI_TRIPLE}/c++/v1 \
-isystem /usr/include/${IBT_WASI_TRIPLE} -fno-exceptions -mbulk-memory -mnontrapping-fptoint")

# Memory grows on demand up to 4 GiB, all that 32-bit addresses reach (a long session's document
# is built whole in memory). The stack gets 1 MiB, as a Windows program has (the linker's default
# is 64 KiB); it lies below the data, so an overflow traps instead of overwriting them. An
# optimised module carries no names or other custom sections: half the size, for the page.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--max-memory=4294967296 -Wl,-z,stack-size=1048576 -Wl,--stack-first")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-all")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Wl,--strip-all")

set(CMAKE_FIND_ROOT_PATH /usr/lib/${IBT_WASI_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
