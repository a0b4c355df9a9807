// SPDX-License-Identifier: MIT
// The Web Worker that runs one of the tools (sesscan or runpick, compiled to WebAssembly) on a
// recording the page was given. The recording is read in slices, so a file larger than memory
// works; what the run writes goes back to the page in chunks.
//
// Message in: { module: WebAssembly.Module, args: string[], file: File }
// Messages out:
//   { type: 'stderr', text }                      progress, listing and error lines, as written
//   { type: 'read', offset }                      the recording's read offset, at each new slice
//   { type: 'chunk', stream: 'stdout'|'file', name?, buffer }   output bytes (the buffer moves)
//   { type: 'exit', code, memoryBytes, runMs, readMs }   the run ended with this status, its
//        WebAssembly memory having grown to memoryBytes, in runMs, readMs of which reading
//   { type: 'crash', message }                    the module stopped without an exit status
import { createWasi } from './wasi.js';

/** Output is sent in pieces of this size, so that a document of gigabytes streams through. */
const CHUNK = 4 << 20;

/** Gathers written bytes and sends them on in chunks. */
function chunker(send) {
  let buf = new Uint8Array(CHUNK);
  let used = 0;
  const flush = () => {
    if (!used) return;
    const out = used === buf.length ? buf : buf.slice(0, used);
    send(out.buffer);
    buf = new Uint8Array(CHUNK);
    used = 0;
  };
  const add = (bytes) => {
    let at = 0;
    while (at < bytes.length) {
      const n = Math.min(bytes.length - at, buf.length - used);
      buf.set(bytes.subarray(at, at + n), used);
      used += n;
      at += n;
      if (used === buf.length) flush();
    }
  };
  return { add, flush };
}

// Where the browser can suspend a WebAssembly run on a promise, the recording is read
// asynchronously, a slice ahead of the tool; elsewhere with FileReaderSync, one slice at a time.
const canSuspend =
  typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';

self.onmessage = async ({ data: { module, args, file } }) => {
  const decoder = new TextDecoder();
  const stdout = chunker((buffer) =>
    postMessage({ type: 'chunk', stream: 'stdout', buffer }, [buffer]),
  );
  const created = [];
  const t0 = performance.now();
  let readMs = 0;
  const timed = (bytes, since) => {
    readMs += performance.now() - since;
    return new Uint8Array(bytes);
  };
  const reader = canSuspend ? null : new FileReaderSync();
  const input = { name: file.name, size: file.size };
  if (canSuspend) {
    input.readAsync = (start, end) => {
      const since = performance.now();
      return file
        .slice(start, end)
        .arrayBuffer()
        .then((b) => timed(b, since));
    };
  } else {
    input.read = (start, end) =>
      timed(reader.readAsArrayBuffer(file.slice(start, end)), performance.now());
  }
  const wasi = createWasi({
    args,
    input,
    write(stream, bytes) {
      if (stream === 'stdout') stdout.add(bytes);
      else postMessage({ type: 'stderr', text: decoder.decode(bytes, { stream: true }) });
    },
    create(name) {
      const out = chunker((buffer) =>
        postMessage({ type: 'chunk', stream: 'file', name, buffer }, [buffer]),
      );
      created.push(out);
      return out.add;
    },
    onRead: (offset) => postMessage({ type: 'read', offset }),
  });
  let code;
  let instance;
  try {
    instance = new WebAssembly.Instance(module, wasi.imports(module));
    code = await wasi.start(instance);
  } catch (e) {
    postMessage({ type: 'crash', message: `${e.name}: ${e.message}` });
    return;
  }
  stdout.flush();
  for (const out of created) out.flush();
  postMessage({
    type: 'exit',
    code,
    memoryBytes: instance.exports.memory.buffer.byteLength,
    runMs: performance.now() - t0,
    readMs,
    suspending: canSuspend,
  });
};
