// SPDX-License-Identifier: MIT
// The page's WASI layer under Node, reading synchronously (as browsers without WebAssembly
// promise integration do): the tools' module gives every example case's exact standard output,
// standard error and exit status; an operating-system error carries WASI's own error number.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { createWasi, READ_SLICE } from '../src/wasi.js';
import { examplesDir, viewerDir } from './browser.mjs';

const modulePath = resolve(
  process.env.IBT_TOOLS_WASM || join(viewerDir, '../build/wasm/src/ibt-tools.wasm'),
);
const module = new WebAssembly.Module(readFileSync(modulePath));

/** Runs the module as `args[0]` on `recording` (a file name and its bytes). */
function run(args, recording) {
  const out = { stdout: [], stderr: [] };
  const files = {};
  const reads = [];
  const wasi = createWasi({
    args,
    input: {
      name: recording.name,
      size: recording.bytes.length,
      read: (start, end) => recording.bytes.subarray(start, end),
    },
    write: (stream, bytes) => out[stream].push(bytes),
    create: (name) => (bytes) => (files[name] ??= []).push(bytes),
    onRead: (offset) => reads.push(offset),
  });
  const code = wasi.start(new WebAssembly.Instance(module, wasi.imports(module)));
  const join = (parts) => Buffer.concat(parts ?? []);
  return {
    code,
    stdout: join(out.stdout),
    stderr: join(out.stderr).toString(),
    file: (name) => (files[name] ? join(files[name]) : null),
    reads,
  };
}

test('every example case gives the native bytes, errors and status', () => {
  const dir = examplesDir();
  const cases = readFileSync(join(dir, '../cases.txt'), 'utf8').split('\n').filter(Boolean);
  for (const line of cases) {
    const [name, tool, file, ...args] = line.split('\t');
    const path = join(dir, '../recordings', file);
    const bytes = existsSync(path) ? readFileSync(path) : new Uint8Array(0);
    // A missing recording: the folder holds another file.
    const r = run([tool, file, ...args], { name: existsSync(path) ? file : 'other.ibt', bytes });
    const stdout = gunzipSync(readFileSync(join(dir, `${name}.out.gz`)));
    // WASI's own number for a file that does not exist, where Linux has 2.
    const stderr = readFileSync(join(dir, `${name}.err`), 'utf8').replace('code: 2,', 'code: 44,');
    assert.equal(r.code, Number(readFileSync(join(dir, `${name}.status`), 'utf8')), name);
    assert.equal(r.stderr, stderr, name);
    assert.ok(r.stdout.equals(stdout), name);
  }
});

test('a document written to a file streams out whole, the recording read slice by slice', () => {
  const name = 'short-track-partial.ibt';
  const bytes = readFileSync(join(examplesDir(), '../recordings', name));
  const r = run(['sesscan', name, '--output', 'out.json'], { name, bytes });
  assert.equal(r.code, 0);
  const stdout = gunzipSync(
    readFileSync(join(examplesDir(), 'short-track-partial.sesscan.out.gz')),
  );
  assert.ok(r.file('out.json').equals(stdout.subarray(0, -1)));
  assert.match(r.stderr, /^Output written to: out\.json$/m);
  // Every slice of the file was read, each at its own place.
  const slices = Math.ceil(bytes.length / READ_SLICE);
  assert.ok(r.reads.length >= slices, `${r.reads.length} reads`);
  // The recording itself is never written.
  const self = run(['sesscan', name, '--output', name], { name, bytes });
  assert.equal(self.code, 1);
  assert.match(self.stderr, /^Error: /m);
});
