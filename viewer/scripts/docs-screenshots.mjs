#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Takes the pictures of the viewer shown in the README, in headless Chromium:
//
//   node scripts/docs-screenshots.mjs SESSION.json LAP.json [OUTDIR]
//
// SESSION.json and LAP.json are a session document and a lap document of the
// same recording (viewer/demo.sh writes both into viewer/demo/); OUTDIR
// defaults to the project's docs/ folder.
//   node scripts/docs-screenshots.mjs --recording RECORDING.ibt [OUTDIR]
//
// takes the picture of a recording that ends early, opened in the page: the tool's error line
// and what it means (viewer-recording-error.png).
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { hoverTrace, launch, openPage, screenshot, viewerDir, workDir } from '../test/browser.mjs';

if (process.argv[2] === '--recording') {
  const [, recording, outDir = resolve(viewerDir, '../docs')] = process.argv.slice(2);
  const bytes = readFileSync(recording);
  const cut = join(workDir(), 'copied-while-recording.ibt');
  writeFileSync(cut, bytes.subarray(0, Math.floor(bytes.length * 0.6)));
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser.context);
    await page.setInputFiles('#file-input', [cut]);
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    const box = await page.locator('#run-panel').boundingBox();
    await page.screenshot({
      path: join(outDir, 'viewer-recording-error.png'),
      clip: { x: 0, y: 0, width: 1500, height: Math.ceil(box.y + box.height + 24) },
    });
    if (errors.length) throw errors[0];
    console.log(`${outDir}: viewer-recording-error.png`);
  } finally {
    await browser.close();
  }
  process.exit(0);
}

const [session, lap, outDir = resolve(viewerDir, '../docs')] = process.argv.slice(2);
if (!session || !lap) {
  console.error(
    'usage: docs-screenshots.mjs SESSION.json LAP.json [OUTDIR]\n' +
      '       docs-screenshots.mjs --recording RECORDING.ibt [OUTDIR]',
  );
  process.exit(2);
}
const shot = (page, name) => screenshot(page, name, outDir);
/** A picture of the parts of the page `selectors` name, from the top of the first to the end of the last. */
async function partShot(page, name, selectors) {
  mkdirSync(outDir, { recursive: true });
  const boxes = [];
  for (const s of selectors) {
    await page.locator(s).first().scrollIntoViewIfNeeded();
    const b = await page.evaluate((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height };
    }, s);
    boxes.push(b);
  }
  const x = Math.min(...boxes.map((b) => b.x));
  const y = Math.min(...boxes.map((b) => b.y));
  const right = Math.max(...boxes.map((b) => b.x + b.w));
  const bottom = Math.max(...boxes.map((b) => b.y + b.h));
  await page.screenshot({
    path: join(outDir, name),
    fullPage: true,
    clip: { x, y, width: right - x, height: bottom - y },
    style:
      '.topbar { position: static !important; } .explorer-side { position: static !important; }',
  });
}

const browser = await launch();
const written = [];
try {
  const { page, errors } = await openPage(browser.context, [session, lap]);
  // The session: its fastest complete lap against the next fastest, hovered in the middle of the lap.
  await page.selectOption('#doc-select', '0');
  await hoverTrace(page, 0.45);
  await shot(page, 'viewer-session.png');
  written.push('viewer-session.png');

  // Corner by corner against the reference, mini-sectors, the map coloured by time, the g-g
  // diagram, zoomed onto the corner where the most time is lost.
  await page.mouse.move(1, 1);
  const lost = page.locator('#corners-table tr.loss-top').first();
  if (await lost.count()) await lost.click();
  await partShot(page, 'viewer-corners.png', ['.lap-section', 'section.corners']);
  written.push('viewer-corners.png');

  // Four laps at once, with more channels than the default ones.
  await page.click('button.link:text("Whole lap")');
  // Another complete lap of the session beside the reference, and the lap document's lap.
  const shown = await page.inputValue('#lap-select');
  const complete = await page
    .locator('#lap-select option')
    .evaluateAll((os) => os.filter((o) => !/\(/.test(o.textContent)).map((o) => o.value));
  const auto = (await page.textContent('#reference-select option[value=auto]')).match(/lap (\d+)/);
  const numbers = await page
    .locator('#lap-select option')
    .evaluateAll((os) => Object.fromEntries(os.map((o) => [o.value, o.textContent.split(' ')[1]])));
  const other = complete.find((v) => v !== shown && (!auto || numbers[v] !== auto[1]));
  if (other !== undefined) await page.selectOption('.overlay-select[data-slot="0"]', `0:${other}`);
  await page.selectOption('.overlay-select[data-slot="1"]', '1:0');
  await page.click('.channel-chooser summary');
  for (const id of ['r', 'la', 'lo']) await page.check(`.channel-chooser input[value="${id}"]`);
  await page.click('.channel-chooser summary');
  await partShot(page, 'viewer-laps.png', ['.lap-section']);
  written.push('viewer-laps.png');

  // The lap document against the complete lap of the session before the last one.
  await page.selectOption('#doc-select', '1');
  const refs = await page
    .locator('#reference-select optgroup')
    .first()
    .locator('option')
    .evaluateAll((os) => os.filter((o) => !/\(/.test(o.textContent)).map((o) => o.value));
  await page.selectOption('#reference-select', refs[refs.length - 2]);
  await hoverTrace(page, 0.62);
  await shot(page, 'viewer-reference.png');
  written.push('viewer-reference.png');
  if (errors.length) throw errors[0];
  console.log(`${outDir}: ${written.join(', ')}`);
} finally {
  await browser.close();
}
