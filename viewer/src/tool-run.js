// SPDX-License-Identifier: MIT
// Runs sesscan or runpick (the WebAssembly module embedded in the page) in a Web Worker on a
// recording. The worker's code is part of the page and starts from a Blob URL, so this works
// from a file:// address with no server.
/* global __WORKER_SOURCE__ */

let modulePromise = null;
let workerUrl = null;

/** The tools' module, compiled once per page from the base64 text the build embeds. */
export function toolsModule() {
  if (!modulePromise) {
    const el = document.getElementById('ibt-tools-wasm');
    modulePromise = el
      ? WebAssembly.compile(Uint8Array.from(atob(el.textContent.trim()), (c) => c.charCodeAt(0)))
      : Promise.reject(new Error('this page was built without the WebAssembly tools'));
  }
  return modulePromise;
}

/**
 * Starts one run. `args` follow the program name (`tool`, which is also how the module knows
 * which tool to be). Handlers: onStderr(text), onRead(offset), onChunk(stream, buffer, name).
 * Gives { done, cancel }: `done` resolves to the worker's exit message ({ code, ... }), to
 * { crash: message }, or to { cancelled: true } after `cancel()`, which ends the worker at once.
 */
export function runTool(tool, args, file, { onStderr, onRead, onChunk }) {
  let worker = null;
  let finish;
  let cancelled = false;
  const done = new Promise((resolve) => (finish = resolve));
  toolsModule().then(
    (module) => {
      if (cancelled) return;
      workerUrl ??= URL.createObjectURL(new Blob([__WORKER_SOURCE__], { type: 'text/javascript' }));
      worker = new Worker(workerUrl);
      worker.onmessage = ({ data: m }) => {
        if (m.type === 'stderr') onStderr?.(m.text);
        else if (m.type === 'read') onRead?.(m.offset);
        else if (m.type === 'chunk') onChunk?.(m.stream, m.buffer, m.name);
        else if (m.type === 'exit' || m.type === 'crash') {
          worker.terminate();
          finish(m.type === 'exit' ? m : { crash: m.message });
        }
      };
      worker.onerror = (e) => {
        e.preventDefault();
        worker.terminate();
        finish({ crash: e.message || 'the worker stopped' });
      };
      worker.postMessage({ module, args: [tool, ...args], file });
    },
    (e) => finish({ crash: e.message }),
  );
  return {
    done,
    cancel() {
      cancelled = true;
      worker?.terminate();
      finish({ cancelled: true });
    },
  };
}
