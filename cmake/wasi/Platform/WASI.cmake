# SPDX-License-Identifier: MIT
# WASI: programs are WebAssembly modules (.wasm); there are no shared libraries.
include(Platform/Generic)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
