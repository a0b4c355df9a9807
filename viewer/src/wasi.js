// SPDX-License-Identifier: MIT
// The system interface (WASI preview 1) that the tools compiled to WebAssembly call, served from
// JavaScript: the arguments, one folder (".", where relative paths lie) that holds the recording to read and the files the
// run creates, standard output and standard error. Nothing touches a disk or the network: the
// recording is read through a callback at any offset, and every byte written goes to a sink.

/** WASI error numbers. */
export const ERRNO = {
  SUCCESS: 0,
  ACCES: 2,
  BADF: 8,
  EXIST: 20,
  INVAL: 28,
  IO: 29,
  ISDIR: 31,
  NOENT: 44,
  NOSYS: 52,
  NOTDIR: 54,
  SPIPE: 70,
};

const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
const WHENCE = { SET: 0, CUR: 1, END: 2 };
const ALL_RIGHTS = 0x1fffffffn;
const PREOPEN = 3;
/** The recording is read in slices of this size (the tools read far smaller pieces): few enough
 * calls to the browser's file reading, small enough to keep two in memory. */
export const READ_SLICE = 1 << 22;

/** Ends a run from inside `proc_exit`; `start` turns it into the exit status. */
export class ProcessExit extends Error {
  constructor(code) {
    super(`exit ${code}`);
    this.code = code;
  }
}

/**
 * The imports of one run.
 *
 * @param {object} o
 * @param {string[]} o.args the command line, program name first
 * @param {object} o.input the recording: {name, size} and either `read(start, end)`, which
 *   gives its bytes from `start` to `end`, or `readAsync(start, end)`, which gives a promise of
 *   them; with `readAsync` the next slice is read while the tool works on one, the module's
 *   reads suspend it while bytes are still coming, and `start` gives a promise
 * @param {(stream: 'stdout'|'stderr', bytes: Uint8Array) => void} o.write standard output and
 *   standard error; `bytes` is a copy the caller may keep
 * @param {(name: string) => ((bytes: Uint8Array) => void)} o.create a file the run creates: gives
 *   the sink of its bytes
 * @param {(offset: number) => void} [o.onRead] called with the recording's read offset whenever a
 *   new slice is read
 */
export function createWasi({ args, input, write, create, onRead = () => {} }) {
  let memory = null;
  const enc = new TextEncoder();
  const argBytes = args.map((a) => enc.encode(`${a}\0`));
  const files = new Map([[input.name, { kind: 'input', size: input.size, ino: 2n }]]);
  let nextIno = 3n;
  const fds = new Map([
    [0, { kind: 'stdin' }],
    [1, { kind: 'stream', stream: 'stdout' }],
    [2, { kind: 'stream', stream: 'stderr' }],
    [PREOPEN, { kind: 'dir' }],
  ]);
  let nextFd = PREOPEN + 1;
  const view = () => new DataView(memory.buffer);
  const bytesAt = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);
  const iovecs = (ptr, count) => {
    const dv = view();
    const list = [];
    for (let i = 0; i < count; i++)
      list.push([dv.getUint32(ptr + 8 * i, true), dv.getUint32(ptr + 8 * i + 4, true)]);
    return list;
  };

  // The slice of the recording last read, and (when reading is asynchronous) the next one,
  // read ahead while the tool works on this one. Slices start at multiples of READ_SLICE.
  let slice = { start: 0, bytes: new Uint8Array(0) };
  let ahead = null;

  function fetchSlice(start) {
    const next = { start, bytes: null, error: null };
    next.promise = input.readAsync(start, Math.min(input.size, start + READ_SLICE)).then(
      (bytes) => (next.bytes = bytes),
      (e) => (next.error = e),
    );
    return next;
  }

  /** Makes `slice` hold offset `at`; gives a promise instead when its bytes are still coming. */
  function sliceFor(at) {
    const start = at - (at % READ_SLICE);
    if (!input.readAsync) {
      slice = { start, bytes: input.read(start, Math.min(input.size, start + READ_SLICE)) };
    } else {
      if (ahead?.start !== start) ahead = fetchSlice(start);
      if (ahead.error) throw ahead.error;
      if (!ahead.bytes) return ahead.promise;
      slice = ahead;
      ahead = slice.start + READ_SLICE < input.size ? fetchSlice(slice.start + READ_SLICE) : null;
    }
    if (slice.bytes.length <= at - start)
      throw new Error('the recording changed while it was read');
    onRead(at);
    return null;
  }

  /**
   * Copies the recording's bytes from `pos` into the buffers; gives the number copied, or a
   * promise to wait for before trying again (the copy is then done once more from the start).
   */
  function readInput(pos, bufs) {
    let done = 0;
    for (const [ptr, len] of bufs) {
      let filled = 0;
      while (filled < len && pos + done + filled < input.size) {
        const at = pos + done + filled;
        if (at < slice.start || at >= slice.start + slice.bytes.length) {
          const wait = sliceFor(at);
          if (wait) return wait;
        }
        const from = at - slice.start;
        const n = Math.min(len - filled, slice.bytes.length - from);
        bytesAt(ptr + filled, n).set(slice.bytes.subarray(from, from + n));
        filled += n;
      }
      done += filled;
      if (filled < len) break;
    }
    return done;
  }

  /** A read of the recording: its errno now, or a promise of it once the bytes are there. */
  function readRecording(pos, bufs, nPtr, advance) {
    let n;
    try {
      n = readInput(pos, bufs);
    } catch {
      return ERRNO.IO;
    }
    if (n instanceof Promise) return n.then(() => readRecording(pos, bufs, nPtr, advance));
    advance(n);
    view().setUint32(nPtr, n, true);
    return ERRNO.SUCCESS;
  }

  function writeOut(fd, bufs) {
    let total = 0;
    for (const [ptr, len] of bufs) {
      if (!len) continue;
      const copy = bytesAt(ptr, len).slice();
      if (fd.kind === 'stream') write(fd.stream, copy);
      else fd.sink(copy);
      total += len;
    }
    if (fd.kind === 'output') fd.pos += total;
    return total;
  }

  /** The name inside the one folder that a path names, or null for the folder itself. */
  function entryName(path) {
    const parts = path.split('/').filter((p) => p !== '' && p !== '.');
    return parts.length ? parts.join('/') : null;
  }

  function fileSize(fd) {
    return fd.kind === 'input' ? input.size : fd.kind === 'output' ? fd.pos : 0;
  }

  function writeFilestat(ptr, type, size, ino) {
    const dv = view();
    bytesAt(ptr, 64).fill(0);
    dv.setBigUint64(ptr, 1n, true); // device
    dv.setBigUint64(ptr + 8, ino, true);
    dv.setUint8(ptr + 16, type);
    dv.setBigUint64(ptr + 24, 1n, true); // links
    dv.setBigUint64(ptr + 32, BigInt(size), true);
  }

  const fdType = (fd) =>
    fd.kind === 'dir'
      ? FILETYPE.DIRECTORY
      : fd.kind === 'input' || fd.kind === 'output'
        ? FILETYPE.REGULAR_FILE
        : FILETYPE.CHARACTER_DEVICE;

  const wasi = {
    args_sizes_get(countPtr, sizePtr) {
      const dv = view();
      dv.setUint32(countPtr, argBytes.length, true);
      dv.setUint32(
        sizePtr,
        argBytes.reduce((s, a) => s + a.length, 0),
        true,
      );
      return ERRNO.SUCCESS;
    },
    args_get(argvPtr, bufPtr) {
      const dv = view();
      argBytes.forEach((a, i) => {
        dv.setUint32(argvPtr + 4 * i, bufPtr, true);
        bytesAt(bufPtr, a.length).set(a);
        bufPtr += a.length;
      });
      return ERRNO.SUCCESS;
    },
    environ_sizes_get(countPtr, sizePtr) {
      view().setUint32(countPtr, 0, true);
      view().setUint32(sizePtr, 0, true);
      return ERRNO.SUCCESS;
    },
    environ_get: () => ERRNO.SUCCESS,
    clock_res_get(_id, resPtr) {
      view().setBigUint64(resPtr, 1000n, true);
      return ERRNO.SUCCESS;
    },
    clock_time_get(id, _precision, timePtr) {
      const ms = id === 0 ? Date.now() : performance.now();
      view().setBigUint64(timePtr, BigInt(Math.round(ms * 1e6)), true);
      return ERRNO.SUCCESS;
    },
    random_get(ptr, len) {
      for (let i = 0; i < len; i += 65536)
        crypto.getRandomValues(bytesAt(ptr + i, Math.min(65536, len - i)));
      return ERRNO.SUCCESS;
    },
    proc_exit(code) {
      throw new ProcessExit(code);
    },
    sched_yield: () => ERRNO.SUCCESS,
    fd_prestat_get(fdNum, ptr) {
      if (fdNum !== PREOPEN) return ERRNO.BADF;
      const dv = view();
      dv.setUint32(ptr, 0, true); // a directory
      dv.setUint32(ptr + 4, 1, true); // its name: "."
      return ERRNO.SUCCESS;
    },
    fd_prestat_dir_name(fdNum, ptr, len) {
      if (fdNum !== PREOPEN) return ERRNO.BADF;
      if (len < 1) return ERRNO.INVAL;
      bytesAt(ptr, 1)[0] = 0x2e;
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get(fdNum, ptr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      const dv = view();
      bytesAt(ptr, 24).fill(0);
      dv.setUint8(ptr, fdType(fd));
      dv.setBigUint64(ptr + 8, ALL_RIGHTS, true);
      dv.setBigUint64(ptr + 16, ALL_RIGHTS, true);
      return ERRNO.SUCCESS;
    },
    fd_fdstat_set_flags: (fdNum) => (fds.has(fdNum) ? ERRNO.SUCCESS : ERRNO.BADF),
    fd_filestat_get(fdNum, ptr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      writeFilestat(ptr, fdType(fd), fileSize(fd), fd.ino ?? BigInt(100 + fdNum));
      return ERRNO.SUCCESS;
    },
    path_filestat_get(dirFd, _flags, pathPtr, pathLen, ptr) {
      if (dirFd !== PREOPEN) return ERRNO.BADF;
      const name = entryName(new TextDecoder().decode(bytesAt(pathPtr, pathLen)));
      if (name === null) {
        writeFilestat(ptr, FILETYPE.DIRECTORY, 0, 1n);
        return ERRNO.SUCCESS;
      }
      const file = files.get(name);
      if (!file) return ERRNO.NOENT;
      writeFilestat(ptr, FILETYPE.REGULAR_FILE, file.size, file.ino);
      return ERRNO.SUCCESS;
    },
    path_open(
      dirFd,
      _dirflags,
      pathPtr,
      pathLen,
      oflags,
      _rightsBase,
      _rightsInh,
      _fdflags,
      fdPtr,
    ) {
      if (dirFd !== PREOPEN) return ERRNO.BADF;
      const name = entryName(new TextDecoder().decode(bytesAt(pathPtr, pathLen)));
      let fd;
      if (name === null) {
        if (oflags & (OFLAGS.CREAT | OFLAGS.TRUNC)) return ERRNO.ISDIR;
        fd = { kind: 'dir' };
      } else {
        const file = files.get(name);
        if (oflags & OFLAGS.DIRECTORY) return file ? ERRNO.NOTDIR : ERRNO.NOENT;
        if (file && oflags & OFLAGS.CREAT && oflags & OFLAGS.EXCL) return ERRNO.EXIST;
        if (file?.kind === 'input') {
          // The recording is only ever read.
          if (oflags & (OFLAGS.CREAT | OFLAGS.TRUNC)) return ERRNO.ACCES;
          fd = { kind: 'input', pos: 0, ino: file.ino };
        } else if (oflags & OFLAGS.CREAT || (file && oflags & OFLAGS.TRUNC)) {
          const created = { kind: 'output', size: 0, ino: file?.ino ?? nextIno++ };
          files.set(name, created);
          fd = { kind: 'output', pos: 0, ino: created.ino, file: created, sink: create(name) };
        } else {
          return file ? ERRNO.ACCES : ERRNO.NOENT;
        }
      }
      const num = nextFd++;
      fds.set(num, fd);
      view().setUint32(fdPtr, num, true);
      return ERRNO.SUCCESS;
    },
    fd_close(fdNum) {
      const fd = fds.get(fdNum);
      if (!fd || fdNum === PREOPEN) return ERRNO.BADF;
      if (fd.kind === 'output') fd.file.size = fd.pos;
      fds.delete(fdNum);
      return ERRNO.SUCCESS;
    },
    fd_read(fdNum, iovsPtr, iovsLen, nPtr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      if (fd.kind === 'input')
        return readRecording(fd.pos, iovecs(iovsPtr, iovsLen), nPtr, (n) => (fd.pos += n));
      if (fd.kind === 'dir') return ERRNO.ISDIR;
      if (fd.kind !== 'stdin') return ERRNO.BADF;
      view().setUint32(nPtr, 0, true);
      return ERRNO.SUCCESS;
    },
    fd_pread(fdNum, iovsPtr, iovsLen, offset, nPtr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      if (fd.kind !== 'input') return fd.kind === 'dir' ? ERRNO.ISDIR : ERRNO.SPIPE;
      return readRecording(Number(offset), iovecs(iovsPtr, iovsLen), nPtr, () => {});
    },
    fd_write(fdNum, iovsPtr, iovsLen, nPtr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      if (fd.kind !== 'stream' && fd.kind !== 'output') return ERRNO.BADF;
      const n = writeOut(fd, iovecs(iovsPtr, iovsLen));
      view().setUint32(nPtr, n, true);
      return ERRNO.SUCCESS;
    },
    fd_seek(fdNum, offset, whence, newPtr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      if (fd.kind !== 'input' && fd.kind !== 'output') return ERRNO.SPIPE;
      const base = whence === WHENCE.SET ? 0n : whence === WHENCE.CUR ? BigInt(fd.pos) : null;
      const end = whence === WHENCE.END ? BigInt(fileSize(fd)) : null;
      if (base === null && end === null) return ERRNO.INVAL;
      const to = (base ?? end) + BigInt(offset);
      if (to < 0n) return ERRNO.INVAL;
      // Written files are streamed away as they are written: they can only be appended to.
      if (fd.kind === 'output' && to !== BigInt(fd.pos)) return ERRNO.SPIPE;
      fd.pos = Number(to);
      view().setBigUint64(newPtr, to, true);
      return ERRNO.SUCCESS;
    },
    fd_tell(fdNum, ptr) {
      const fd = fds.get(fdNum);
      if (!fd) return ERRNO.BADF;
      if (fd.kind !== 'input' && fd.kind !== 'output') return ERRNO.SPIPE;
      view().setBigUint64(ptr, BigInt(fd.pos), true);
      return ERRNO.SUCCESS;
    },
    fd_sync: (fdNum) => (fds.has(fdNum) ? ERRNO.SUCCESS : ERRNO.BADF),
    fd_datasync: (fdNum) => (fds.has(fdNum) ? ERRNO.SUCCESS : ERRNO.BADF),
    fd_advise: (fdNum) => (fds.has(fdNum) ? ERRNO.SUCCESS : ERRNO.BADF),
  };

  // With asynchronous reading, the run suspends while a slice is still coming
  // (JavaScript-promise integration of WebAssembly).
  const suspending = (f) => (input.readAsync ? new WebAssembly.Suspending(f) : f);
  return {
    /** The import object for `module`: every WASI function it needs, unknown ones refused. */
    imports(module) {
      const table = {};
      for (const imp of WebAssembly.Module.imports(module)) {
        if (imp.module !== 'wasi_snapshot_preview1' || imp.kind !== 'function') continue;
        const f = wasi[imp.name] ?? (() => ERRNO.NOSYS);
        table[imp.name] = imp.name === 'fd_read' || imp.name === 'fd_pread' ? suspending(f) : f;
      }
      return { wasi_snapshot_preview1: table };
    },
    /** Runs the command module's `_start`; gives (a promise of) the exit status. */
    start(instance) {
      memory = instance.exports.memory;
      const exit = (e) => {
        if (e instanceof ProcessExit) return e.code;
        throw e;
      };
      if (input.readAsync)
        return WebAssembly.promising(instance.exports._start)().then(() => 0, exit);
      try {
        instance.exports._start();
        return 0;
      } catch (e) {
        return exit(e);
      }
    },
  };
}
