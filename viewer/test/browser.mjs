// SPDX-License-Identifier: MIT
// Shared set-up of the end-to-end tests: the system's Chromium driven by
// playwright-core, the built page, and documents unpacked from the examples.
import { chromium } from 'playwright-core';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const viewerDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const pageUrl = pathToFileURL(join(viewerDir, 'dist/index.html')).href;
export const screenshotDir = join(viewerDir, 'screenshots');

/** Folder of the example documents (gzipped tool output). */
export function examplesDir() {
  const candidates = [
    process.env.VIEWER_EXAMPLES,
    // shared/ lies beside the project's folder.
    resolve(viewerDir, '../../shared/examples/expected'),
  ].filter(Boolean);
  const dir = candidates.find((d) => existsSync(join(d, 'two-laps-gps.sesscan.out.gz')));
  if (!dir) throw new Error(`example documents not found in: ${candidates.join(', ')}`);
  return dir;
}

let work;
/** A scratch folder for this test run, removed on exit. */
export function workDir() {
  if (!work) {
    work = mkdtempSync(join(tmpdir(), 'viewer-test-'));
    process.on('exit', () => rmSync(work, { recursive: true, force: true }));
  }
  return work;
}

/** Unpacks an example document into the scratch folder; returns its path and parsed content. */
export function example(name) {
  const text = gunzipSync(readFileSync(join(examplesDir(), `${name}.out.gz`))).toString('utf8');
  const path = join(workDir(), `${name}.json`);
  if (!existsSync(path)) writeFileSync(path, text);
  return { path, text, doc: text.trim() ? JSON.parse(text) : null };
}

export async function launch() {
  const userDataDir = mkdtempSync(join(tmpdir(), 'viewer-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: 1500, height: 1000 },
    deviceScaleFactor: 1,
  });
  const close = async () => {
    await context.close();
    rmSync(userDataDir, { recursive: true, force: true });
  };
  return { context, close };
}

/** Opens the page and loads the given files through the file input; waits until the page settles. */
export async function openPage(context, files = []) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  // The page must work without any network: refuse every request that is not the local file.
  await page.route('**/*', (route) =>
    route.request().url().startsWith('file:') ? route.continue() : route.abort(),
  );
  await page.goto(pageUrl);
  if (files.length) await loadFiles(page, files);
  return { page, errors };
}

export async function loadFiles(page, files) {
  await page.setInputFiles('#file-input', files);
  await page.waitForFunction(() => ['ready', 'error'].includes(document.body.dataset.state), null, {
    timeout: 120000,
  });
}

export async function screenshot(page, name, dir = screenshotDir) {
  mkdirSync(dir, { recursive: true });
  const path = join(dir, name);
  // The sticky top bar would show up in the middle of a full-page picture.
  await page.screenshot({
    path,
    fullPage: true,
    style: '.topbar { position: static !important; }',
  });
  return path;
}

/**
 * Hovers the speed trace at a fraction of its width and waits for the readout.
 * Returns the hovered sample indices and a reader of the readout's cells.
 */
export async function hoverTrace(page, frac) {
  await page.mouse.move(1, 1);
  await page.waitForFunction(() => document.querySelector('.readout').dataset.index === '');
  await page.locator('.chart-speed').scrollIntoViewIfNeeded();
  const box = await page.locator('.chart-speed .u-over').boundingBox();
  await page.mouse.move(box.x + box.width * frac, box.y + box.height / 2);
  await page.waitForFunction(() => document.querySelector('.readout').dataset.index !== '');
  const ro = page.locator('.readout');
  return {
    index: Number(await ro.getAttribute('data-index')),
    compareIndex: (await ro.getAttribute('data-compare-index')) || null,
    text: (field, lap = 'main') =>
      page.locator(`.readout td[data-field=${field}][data-lap=${lap}]`).textContent(),
  };
}
