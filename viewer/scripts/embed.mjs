#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Writes a copy of the built page with documents embedded, so that it opens
// with them already loaded:
//
//   node scripts/embed.mjs OUTPUT.html DOCUMENT.json [DOCUMENT.json ...]
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [out, ...docs] = process.argv.slice(2);
if (!out || docs.length === 0) {
  console.error('usage: embed.mjs OUTPUT.html DOCUMENT.json [DOCUMENT.json ...]');
  process.exit(2);
}
const page = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '../dist/index.html'),
  'utf8',
);
const attr = (s) => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
const blocks = docs.map((path) => {
  // In JSON a "<" can only stand inside a string, where \u003c means the same.
  const text = readFileSync(path, 'utf8').replace(/</g, '\\u003c');
  return `<script type="application/json" class="preloaded-document" data-name="${attr(basename(path))}">${text}</script>`;
});
if (!page.includes('<!--DOCUMENTS-->'))
  throw new Error('dist/index.html has no place for documents; rebuild it');
writeFileSync(
  out,
  page.replace('<!--DOCUMENTS-->', () => blocks.join('\n')),
);
console.log(`${out}: page with ${docs.length} document(s)`);
