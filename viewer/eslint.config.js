// SPDX-License-Identifier: MIT
// Lint rules for the page (src/, runs in the browser) and its build, scripts and tests (Node).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['dist/', 'demo/', 'screenshots/', 'node_modules/'] },
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    files: ['src/worker.js'],
    languageOptions: { globals: { ...globals.worker } },
  },
  {
    files: ['*.mjs', '*.js', 'scripts/**/*.mjs'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // The tests and the benchmark run in Node and hand functions to the page, which run in the browser.
    files: ['test/**/*.mjs', 'scripts/benchmark.mjs', 'scripts/docs-screenshots.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
];
