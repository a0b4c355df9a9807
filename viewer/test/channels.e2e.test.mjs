// SPDX-License-Identifier: MIT
// Any channel of the documents as a trace, in real units whatever the document's scales; the
// choice kept across laps, documents and in the page's address; several laps at once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { example, hoverTrace, launch, openPage, pageUrl, screenshot } from './browser.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

const values = async (page, chart) =>
  (await page.getAttribute(`.chart-${chart}`, 'data-values')).split(' ').map(Number);
const charts = (page) =>
  page.locator('.chart').evaluateAll((els) => els.map((e) => e.dataset.chart));
const choose = async (page, id, on = true) => {
  await page.click('.channel-chooser summary');
  await page.setChecked(`.channel-chooser input[value="${id}"]`, on);
  await page.click('.channel-chooser summary');
};

test('the channel chooser names every channel with its unit and draws it in real units', async () => {
  const session = example('two-laps-gps.sesscan');
  const lapDoc = example('two-laps-gps.runpick-2');
  const { page, errors } = await openPage(browser.context, [session.path, lapDoc.path]);
  await page.selectOption('#doc-select', '0');
  await page.selectOption('#lap-select', '2');
  const names = await page.locator('.channel-chooser label').allTextContents();
  for (const name of [
    'Speed (km/h)',
    'Throttle (%)',
    'Engine speed (rpm)',
    'Lateral acceleration (g)',
    'Yaw rate (°/s)',
    'ABS active (on = 1)',
    'Traction control active (on = 1)',
    'Tyre temperature LF (°C)',
    'Tread left RR (%)',
    'Fuel (L)',
  ])
    assert.ok(names.includes(` ${name}`), `${name} in ${names.join(',')}`);
  assert.deepEqual(await charts(page), ['delta', 'speed', 'pedals', 'gear', 'steer']);
  await choose(page, 'la');
  await choose(page, 'ttLF');
  await choose(page, 'st', false);
  assert.deepEqual(await charts(page), ['delta', 'speed', 'pedals', 'gear', 'accel', 'tyre-temp']);
  // Lateral acceleration in g (9.81 m/s²): the session writes it x1000.
  const lap = session.doc.laps[2].samples;
  const la = lap.map((s) => s.la / 1000 / 9.81);
  const [lo, hi] = await values(page, 'accel');
  assert.ok(Math.abs(lo - Math.min(...la)) < 1e-3 && Math.abs(hi - Math.max(...la)) < 1e-3);
  const tt = lap.map((s) => s.tt[0] / 10);
  assert.ok(Math.abs((await values(page, 'tyre-temp'))[1] - Math.max(...tt)) < 1e-3);
  // Another lap keeps the choice; so does the lap document, which writes the same lap at other
  // scales (x100): its lateral acceleration reads the same in g.
  await page.selectOption('#lap-select', '3');
  assert.deepEqual(await charts(page), ['delta', 'speed', 'pedals', 'gear', 'accel', 'tyre-temp']);
  await page.selectOption('#doc-select', '1');
  // The lap document has no tyre temperatures: the chart is left out, the choice kept.
  assert.deepEqual(await charts(page), ['speed', 'pedals', 'gear', 'accel']);
  const [llo, lhi] = await values(page, 'accel');
  assert.ok(Math.abs(llo - lo) < 0.01 && Math.abs(lhi - hi) < 0.01, `${llo} ${lhi} vs ${lo} ${hi}`);
  const [, pedalMax] = await values(page, 'pedals');
  assert.ok(pedalMax > 99 && pedalMax <= 100, `throttle up to ${pedalMax} %`);
  // The choice is in the page's address: a page opened there draws the same channels.
  const hash = await page.evaluate(() => location.hash);
  assert.equal(hash, '#channels=s,th,b,g,la,ttLF');
  assert.deepEqual(errors, []);
  await page.close();

  const again = await browser.context.newPage();
  await again.goto(`${pageUrl}${hash}`);
  await again.setInputFiles('#file-input', [session.path]);
  await again.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.deepEqual(await charts(again), ['delta', 'speed', 'pedals', 'gear', 'accel', 'tyre-temp']);
  await again.close();
});

test('up to four laps of any documents at once, named with their documents', async () => {
  const session = example('two-laps-gps.sesscan');
  const lapDoc = example('two-laps-gps.runpick-2');
  const { page, errors } = await openPage(browser.context, [session.path, lapDoc.path]);
  await page.selectOption('#doc-select', '0');
  await page.selectOption('#lap-select', '3');
  await page.selectOption('#reference-select', '0:2');
  await page.selectOption('.overlay-select[data-slot="0"]', '0:1');
  await page.selectOption('.overlay-select[data-slot="1"]', '1:0');
  const keys = page.locator('.lap-legend .lap-key');
  assert.deepEqual(await keys.allTextContents(), [
    'Lap 3 · two-laps-gps.sesscan.json shown',
    'Lap 2 · two-laps-gps.sesscan.json reference of the delta',
    'Lap 1 · two-laps-gps.sesscan.json',
    'Lap 2 · two-laps-gps.runpick-2.json',
  ]);
  // Each lap its own colour; the reference dark, apart from every other colour.
  const looks = await keys.evaluateAll((els) =>
    els.map((e) => {
      const st = getComputedStyle(e.querySelector('i'));
      return st.backgroundImage !== 'none' ? 'gradient' : st.backgroundColor;
    }),
  );
  assert.equal(looks[0], 'gradient');
  assert.equal(looks[1], 'rgba(17, 17, 17, 0.8)');
  assert.equal(new Set(looks).size, 4);
  // The delta stays the shown lap's against the reference.
  assert.equal(
    Number(await page.getAttribute('.delta-final', 'data-ms')),
    session.doc.laps[3].lap_time_ms - session.doc.laps[2].lap_time_ms,
  );
  // The readout names every lap drawn and reads each at the hovered distance.
  await hoverTrace(page, 0.5);
  assert.deepEqual(await page.locator('.readout thead th').allTextContents(), [
    '',
    'Lap 3',
    'Lap 2 (reference)',
    'Lap 1',
    'Lap 2 of two-laps-gps.runpick-2.json',
  ]);
  assert.match(await page.textContent('.readout td[data-lap=other1][data-field=speed]'), /km\/h/);
  await screenshot(page, 'four-laps.png');
  // The g-g diagram: every sample of the shown lap and the reference, then only those in view.
  const points = async () =>
    Object.fromEntries(
      (await page.getAttribute('.gg-canvas', 'data-points'))
        .split(' ')
        .map((p) => p.split(':'))
        .map(([k, v]) => [k, Number(v)]),
    );
  assert.deepEqual(await points(), {
    main: session.doc.laps[3].samples.length,
    compare: session.doc.laps[2].samples.length,
  });
  await page.locator('#corners-table tbody tr').nth(2).click();
  const [from, to] = (await page.getAttribute('.chart-speed', 'data-range')).split(' ').map(Number);
  const inView = session.doc.laps[3].samples.filter((s) => {
    const m = (s.d / 10000) * session.doc.session.track_length_km * 1000;
    return m >= from && m <= to;
  }).length;
  const zoomed = await points();
  assert.ok(Math.abs(zoomed.main - inView) <= 2, `${zoomed.main} points, ${inView} in view`);
  assert.ok(zoomed.compare > 0 && zoomed.compare < session.doc.laps[2].samples.length);
  // The reference or the shown lap chosen again as a further lap is not drawn twice.
  await page.selectOption('.overlay-select[data-slot="0"]', '0:2');
  assert.equal(await keys.count(), 3);
  assert.deepEqual(errors, []);
  await page.close();
});
