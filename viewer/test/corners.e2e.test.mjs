// SPDX-License-Identifier: MIT
// Corner by corner against the reference: the corner table and the mini-sectors, on laps whose
// difference lies in one known corner.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { example, launch, openPage, screenshot, workDir } from './browser.mjs';
import { CORNER_B, cornersSession } from '../scripts/synthetic.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

const raw = async (locator) => {
  const v = await locator.getAttribute('data-raw');
  return v === null ? null : JSON.parse(v);
};

test('the time lost in one corner is put down to that corner, and the mini-sectors show where', async () => {
  const path = join(workDir(), 'corners.json');
  writeFileSync(path, JSON.stringify(cornersSession()));
  const { page, errors } = await openPage(browser.context, [path]);
  // Lap 1 (slow in the middle corner) against lap 2.
  await page.selectOption('#lap-select', '0');
  await page.selectOption('#reference-select', '0:1');
  const rows = page.locator('#corners-table tbody tr');
  assert.equal(await rows.count(), 3, 'three corners');
  const times = [];
  for (let i = 0; i < 3; i++) times.push(await raw(rows.nth(i).locator('td[data-col=time]')));
  assert.ok(
    Math.abs(times[1] - CORNER_B.lossMs) <= 5,
    `corner 2: ${times[1]} ms, expected ${CORNER_B.lossMs.toFixed(2)} ms`,
  );
  for (const k of [0, 2]) assert.ok(Math.abs(times[k]) <= 5, `corner ${k + 1}: ${times[k]} ms`);
  // Ordered along the track, the loss marked.
  const apexes = [];
  for (let i = 0; i < 3; i++) apexes.push(await raw(rows.nth(i).locator('td[data-col=apex]')));
  assert.deepEqual(
    [...apexes].sort((a, b) => a - b),
    apexes,
  );
  assert.ok(apexes[1] > CORNER_B.from && apexes[1] < CORNER_B.to, `apex at ${apexes[1]}`);
  assert.match(await rows.nth(1).getAttribute('class'), /loss-top/);
  assert.equal(await rows.nth(1).locator('td[data-col=corner]').textContent(), '▲ 2');
  // Slower through the corner: 14.4 against 21.6 m/s, on the brakes at the same place.
  assert.equal(await rows.nth(1).locator('td[data-col=minSpeed]').textContent(), '51.8 km/h');
  assert.equal(await rows.nth(1).locator('td[data-col=minSpeedDiff]').textContent(), '-25.9 km/h');
  assert.equal(await rows.nth(1).locator('td[data-col=brakeAtDiff]').textContent(), '0 m');

  // Mini-sectors: a twentieth of the lap each; the corner's time is lost in the two that hold it.
  const minis = page.locator('.mini-sectors .mini');
  assert.equal(await minis.count(), 20);
  const classes = await minis.evaluateAll((els) => els.map((e) => e.className.split(' ')[1]));
  const ms = await minis.evaluateAll((els) => els.map((e) => Number(e.dataset.ms)));
  assert.deepEqual(classes.map((c, k) => (c === 'even' ? null : `${k}:${c}`)).filter(Boolean), [
    '7:lost',
    '8:lost',
  ]);
  // 100 of the corner's 600 units lie in the eighth part, the rest in the ninth.
  assert.ok(Math.abs(ms[7] - CORNER_B.lossMs / 6) <= 5, `part 8: ${ms[7]}`);
  assert.ok(Math.abs(ms[8] - (CORNER_B.lossMs * 5) / 6) <= 5, `part 9: ${ms[8]}`);
  // The biggest loss is the deepest red, a smaller one paler.
  const colours = await minis.evaluateAll((els) =>
    els.map((e) => getComputedStyle(e).backgroundColor),
  );
  assert.equal(colours[8], 'rgb(215, 25, 28)');
  assert.notEqual(colours[7], colours[8]);
  assert.equal(colours[0], 'rgb(235, 235, 235)');

  // The map: the lap's line coloured by the time it loses or wins, red only in the slow corner
  // (from 39 % to 45 % of the lap).
  assert.equal(await page.getAttribute('.map', 'data-colouring'), 'time');
  const along = (await page.getAttribute('.map', 'data-colours')).split(' ');
  assert.equal(along.length, 20);
  assert.deepEqual(
    along.map((c, k) => (c === 'rgb(235,235,235)' ? null : `${k}:${c}`)).filter(Boolean),
    ['8:rgb(215,25,28)'],
  );
  assert.match(await page.textContent('.map-legend'), /losing 0\.27\d s per 1 % of the lap/);

  // A click on a corner zooms the traces onto it.
  await rows.nth(1).click();
  const range = (await page.getAttribute('.chart-speed', 'data-range')).split(' ').map(Number);
  const perD = 1200 / 10000;
  assert.ok(range[0] < CORNER_B.from * perD && range[1] > CORNER_B.to * perD, `zoomed to ${range}`);
  assert.ok(range[1] - range[0] < 2000 * perD);
  // Zoomed in, the delta's scale fits the 1.667 s lost in view instead of centring on zero.
  const [ylo, yhi] = (await page.getAttribute('.chart-delta', 'data-y-range'))
    .split(' ')
    .map(Number);
  assert.ok(ylo > -0.5 && ylo < 0 && yhi > 1.66 && yhi < 2, `delta scale ${ylo}..${yhi}`);
  await screenshot(page, 'corners-synthetic.png');
  // Without a reference the outline is a plain line again.
  await page.selectOption('#reference-select', 'none');
  assert.equal(await page.getAttribute('.map', 'data-colouring'), 'none');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a lap without a reference lists its corners alone', async () => {
  const { path } = example('two-laps-gps.sesscan');
  const { page, errors } = await openPage(browser.context, [path]);
  await page.selectOption('#reference-select', 'none');
  const rows = page.locator('#corners-table tbody tr');
  assert.ok((await rows.count()) >= 5, `${await rows.count()} corners`);
  assert.equal(await page.locator('#corners-table th[data-col=time]').count(), 0);
  assert.equal(await page.locator('.mini-sectors').count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});
