// SPDX-License-Identifier: MIT
// Builds dist/index.html: one self-contained page (script and styles inline)
// that opens from the local disk.
import { build } from 'esbuild';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const result = await build({
  entryPoints: [join(here, 'src/main.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  outdir: join(here, 'dist/.tmp'),
  write: false,
  legalComments: 'inline',
  logLevel: 'warning',
});
const out = (ext) => result.outputFiles.find((f) => f.path.endsWith(ext)).text;
// Keep "</script" and "</style" from ending the inline blocks early.
const js = out('.js').replace(/<\/(script)/gi, '<\\/$1');
const css = out('.css').replace(/<\/(style)/gi, '<\\/$1');
const template = await readFile(join(here, 'src/index.html'), 'utf8');
const html = template
  .replace('<!--STYLE-->', () => `<style>\n${css}</style>`)
  .replace('<!--SCRIPT-->', () => `<script>\n${js}</script>`);
await mkdir(join(here, 'dist'), { recursive: true });
await writeFile(join(here, 'dist/index.html'), html);
console.log(`dist/index.html: ${(html.length / 1024).toFixed(1)} kB`);
