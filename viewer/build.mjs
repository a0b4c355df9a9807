// SPDX-License-Identifier: MIT
// Builds dist/index.html: one self-contained page (script, styles, the worker that runs the tools
// and the tools' WebAssembly module inline) that opens from the local disk.
//   node build.mjs            the module from the project's WebAssembly build (build/wasm)
//   IBT_TOOLS_WASM=FILE node build.mjs   another ibt-tools.wasm
import { build } from 'esbuild';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const wasmPath = resolve(
  process.env.IBT_TOOLS_WASM || join(here, '../build/wasm/src/ibt-tools.wasm'),
);
if (!existsSync(wasmPath)) {
  console.error(
    `error: ${wasmPath} is missing: build the tools for WebAssembly first ` +
      '(cmake --preset wasm && cmake --build --preset wasm, from the project folder), ' +
      'or name the module in IBT_TOOLS_WASM',
  );
  process.exit(1);
}

const options = {
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  write: false,
  legalComments: 'inline',
  logLevel: 'warning',
};
const worker = await build({ ...options, entryPoints: [join(here, 'src/worker.js')] });
const result = await build({
  ...options,
  entryPoints: [join(here, 'src/main.js')],
  outdir: join(here, 'dist/.tmp'),
  // The worker starts from a Blob URL made of its own code, so that the page works from file://.
  define: { __WORKER_SOURCE__: JSON.stringify(worker.outputFiles[0].text) },
});
const out = (ext) => result.outputFiles.find((f) => f.path.endsWith(ext)).text;
// Keep "</script" and "</style" from ending the inline blocks early.
const js = out('.js').replace(/<\/(script)/gi, '<\\/$1');
const css = out('.css').replace(/<\/(style)/gi, '<\\/$1');
const wasm = (await readFile(wasmPath)).toString('base64');
const template = await readFile(join(here, 'src/index.html'), 'utf8');
const html = template
  .replace('<!--STYLE-->', () => `<style>\n${css}</style>`)
  .replace(
    '<!--TOOLS-->',
    () => `<script type="application/wasm+base64" id="ibt-tools-wasm">\n${wasm}\n</script>`,
  )
  .replace('<!--SCRIPT-->', () => `<script>\n${js}</script>`);
await mkdir(join(here, 'dist'), { recursive: true });
await writeFile(join(here, 'dist/index.html'), html);
console.log(
  `dist/index.html: ${(html.length / 1024).toFixed(1)} kB (tools module ${(wasm.length / 1024).toFixed(1)} kB as base64)`,
);
