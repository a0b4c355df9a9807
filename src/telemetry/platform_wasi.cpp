// SPDX-License-Identifier: MIT
// WASI (preview 1): the system is the runtime that hosts the module, reached through its own
// calls. Files are opened by path_open in a folder the runtime handed over at start (a
// preopened folder), read with fd_read and fd_seek and written with fd_write; error codes are
// WASI's own numbers, with the C library's texts for them. A host with a small implementation of
// these calls (a browser page) can run the tools.

#include <wasi/api.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/platform.h"

namespace ibt::platform {
namespace {

__wasi_fd_t fd_of(NativeFile file) {
  return static_cast<__wasi_fd_t>(file);
}

Error wasi_error(__wasi_errno_t code) {
  return os_error(static_cast<int>(code));
}

/// A folder the runtime opened for the module, with the name it gave it ("/", ".", "..").
struct Preopen {
  __wasi_fd_t fd;
  std::vector<std::string_view> parts;
  bool absolute;
  std::string name;
};

/// The parts of a path between its slashes; empty parts and "." are left out.
std::vector<std::string_view> path_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

/// The preopened folders: descriptors 3, 4, ... until the runtime has no more.
const std::vector<Preopen>& preopens() {
  static const std::vector<Preopen> list = [] {
    std::vector<Preopen> found;
    for (__wasi_fd_t fd = 3;; ++fd) {
      __wasi_prestat_t prestat;
      if (__wasi_fd_prestat_get(fd, &prestat) != __WASI_ERRNO_SUCCESS) break;
      if (prestat.tag != __WASI_PREOPENTYPE_DIR) continue;
      std::string name(prestat.u.dir.pr_name_len, '\0');
      if (__wasi_fd_prestat_dir_name(fd, reinterpret_cast<std::uint8_t*>(name.data()),
                                     name.size()) != __WASI_ERRNO_SUCCESS) {
        continue;
      }
      // Some runtimes count a terminating NUL in the name's length.
      if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
      found.push_back(Preopen{fd, {}, name.starts_with('/'), std::move(name)});
    }
    for (Preopen& p : found) p.parts = path_parts(p.name);
    return found;
  }();
  return list;
}

/// Where a path lies: a preopened folder and the path inside it.
struct Located {
  __wasi_fd_t folder;
  std::string inside;
};

/// The preopened folder whose name is the longest leading part of the path, part by part (an
/// absolute path in a folder named from the root, a relative one in ".", "..", ...). WASI has no
/// current folder: a relative path means one inside the folder the runtime named ".". A path in
/// no preopened folder is outside the module's reach (NOTCAPABLE).
Result<Located> locate(const std::string& path) {
  const bool absolute = path.starts_with('/');
  const std::vector<std::string_view> parts = path_parts(path);
  const Preopen* best = nullptr;
  for (const Preopen& p : preopens()) {
    if (p.absolute != absolute || p.parts.size() > parts.size()) continue;
    if (!std::equal(p.parts.begin(), p.parts.end(), parts.begin())) continue;
    if (best == nullptr || p.parts.size() > best->parts.size()) best = &p;
  }
  if (best == nullptr) return Failure(wasi_error(__WASI_ERRNO_NOTCAPABLE));
  std::string inside;
  for (std::size_t i = best->parts.size(); i < parts.size(); ++i) {
    if (!inside.empty()) inside += '/';
    inside += parts[i];
  }
  // A path that ends in a slash names a folder.
  if (path.ends_with('/') && !inside.empty()) inside += '/';
  if (inside.empty()) inside = ".";
  return Located{best->fd, std::move(inside)};
}

Result<NativeFile> open_path(const std::string& path, __wasi_oflags_t oflags,
                             __wasi_rights_t rights) {
  auto where = locate(path);
  if (!where) return Failure(std::move(where).error());
  __wasi_fd_t fd;
  const __wasi_errno_t e = __wasi_path_open(where->folder, __WASI_LOOKUPFLAGS_SYMLINK_FOLLOW,
                                            where->inside.c_str(), oflags, rights, 0, 0, &fd);
  if (e != __WASI_ERRNO_SUCCESS) return Failure(wasi_error(e));
  return NativeFile{static_cast<NativeFile>(fd)};
}

}  // namespace

Result<NativeFile> open_for_reading(const std::string& path) {
  return open_path(path, 0,
                   __WASI_RIGHTS_FD_READ | __WASI_RIGHTS_FD_SEEK | __WASI_RIGHTS_FD_FILESTAT_GET);
}

Result<NativeFile> create_for_writing(const std::string& path) {
  return open_path(path, __WASI_OFLAGS_CREAT | __WASI_OFLAGS_TRUNC, __WASI_RIGHTS_FD_WRITE);
}

Result<std::size_t> read_some(NativeFile file, unsigned char* dst, std::size_t n) {
  const __wasi_iovec_t buffer{dst, n};
  __wasi_size_t got;
  const __wasi_errno_t e = __wasi_fd_read(fd_of(file), &buffer, 1, &got);
  if (e != __WASI_ERRNO_SUCCESS) return Failure(wasi_error(e));
  return std::size_t{got};
}

Result<std::size_t> write_some(NativeFile file, const char* data, std::size_t n) {
  const __wasi_ciovec_t buffer{reinterpret_cast<const std::uint8_t*>(data), n};
  __wasi_size_t put;
  const __wasi_errno_t e = __wasi_fd_write(fd_of(file), &buffer, 1, &put);
  if (e != __WASI_ERRNO_SUCCESS) return Failure(wasi_error(e));
  return std::size_t{put};
}

Result<void> seek(NativeFile file, std::int64_t position) {
  __wasi_filesize_t now;
  const __wasi_errno_t e = __wasi_fd_seek(fd_of(file), position, __WASI_WHENCE_SET, &now);
  if (e != __WASI_ERRNO_SUCCESS) return Failure(wasi_error(e));
  return {};
}

Result<void> close(NativeFile file) {
  const __wasi_errno_t e = __wasi_fd_close(fd_of(file));
  if (e != __WASI_ERRNO_SUCCESS) return Failure(wasi_error(e));
  return {};
}

/// A host that cannot examine files (fd_filestat_get or path_filestat_get refused) gives false.
bool is_same_file(NativeFile file, const std::string& path) {
  __wasi_filestat_t open_stat;
  __wasi_filestat_t path_stat;
  if (__wasi_fd_filestat_get(fd_of(file), &open_stat) != __WASI_ERRNO_SUCCESS) return false;
  auto where = locate(path);
  if (!where) return false;
  if (__wasi_path_filestat_get(where->folder, __WASI_LOOKUPFLAGS_SYMLINK_FOLLOW,
                               where->inside.c_str(), &path_stat) != __WASI_ERRNO_SUCCESS) {
    return false;
  }
  return open_stat.dev == path_stat.dev && open_stat.ino == path_stat.ino;
}

NativeFile standard_output() {
  return NativeFile{1};
}
NativeFile standard_error() {
  return NativeFile{2};
}

const int kNegativeSeekError = __WASI_ERRNO_INVAL;

const char* error_kind(int code) {
  switch (code) {
    case __WASI_ERRNO_NOENT:
      return "NotFound";
    case __WASI_ERRNO_ACCES:
    case __WASI_ERRNO_PERM:
    case __WASI_ERRNO_NOTCAPABLE:  // outside the folders the runtime handed over
      return "PermissionDenied";
    case __WASI_ERRNO_INVAL:
      return "InvalidInput";
    case __WASI_ERRNO_EXIST:
      return "AlreadyExists";
    case __WASI_ERRNO_ISDIR:
      return "IsADirectory";
    case __WASI_ERRNO_NOTDIR:
      return "NotADirectory";
    case __WASI_ERRNO_ROFS:
      return "ReadOnlyFilesystem";
    case __WASI_ERRNO_NOSPC:
      return "StorageFull";
    case __WASI_ERRNO_FBIG:
      return "FileTooLarge";
    case __WASI_ERRNO_NAMETOOLONG:
      return "InvalidFilename";
    case __WASI_ERRNO_NOSYS:
      return "Unsupported";
    default:
      return "Uncategorized";
  }
}

// The C library's error numbers are WASI's, so its texts are those of WASI's codes.
std::string error_message(int code) {
  return std::strerror(code);
}

// WASI has no signals, so a write to a closed pipe is an error value already, and the runtime
// hands over the standard streams as descriptors 0 to 2, binary and open.
std::vector<std::string> start_process(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace ibt::platform

// The C++ runtime asks for this to end the objects of a thread (a thread_local with a destructor);
// the C++ library of this target, built for one thread, lacks it. The one thread ends with the
// process, so the object ends with the process's other static objects. (The names are the C++
// runtime's own, hence reserved.)
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __cxa_atexit(void (*destructor)(void*), void* object, void* dso_handle);
extern "C" int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso_handle) {
  return __cxa_atexit(destructor, object, dso_handle);
}
// NOLINTEND(bugprone-reserved-identifier)
