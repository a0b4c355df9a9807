#!/usr/bin/env node
// Takes the pictures of the viewer shown in the README, in headless Chromium:
//
//   node scripts/docs-screenshots.mjs SESSION.json LAP.json [OUTDIR]
//
// SESSION.json and LAP.json are a session document and a lap document of the
// same recording (viewer/demo.sh writes both into viewer/demo/); OUTDIR
// defaults to the project's docs/ folder.
import { resolve } from 'node:path';
import { hoverTrace, launch, openPage, screenshot, viewerDir } from '../test/browser.mjs';

const [session, lap, outDir = resolve(viewerDir, '../docs')] = process.argv.slice(2);
if (!session || !lap) {
  console.error('usage: docs-screenshots.mjs SESSION.json LAP.json [OUTDIR]');
  process.exit(2);
}
const shot = (page, name) => screenshot(page, name, outDir);

const browser = await launch();
try {
  const { page, errors } = await openPage(browser.context, [session, lap]);
  // The session: its fastest complete lap against the next fastest, hovered in the middle of the lap.
  await page.selectOption('#doc-select', '0');
  await hoverTrace(page, 0.45);
  await shot(page, 'viewer-session.png');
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
  if (errors.length) throw errors[0];
  console.log(`${outDir}: viewer-session.png, viewer-reference.png`);
} finally {
  await browser.close();
}
