// SPDX-License-Identifier: MIT
// The page with a session document: header, laps table, traces, hover, compare, zones.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { example, hoverTrace, launch, openPage, screenshot } from './browser.mjs';

let browser;
let page;
let errors;
const gps = example('two-laps-gps.sesscan');
const doc = gps.doc;

before(async () => {
  browser = await launch();
  ({ page, errors } = await openPage(browser.context, [gps.path]));
});
after(async () => {
  assert.deepEqual(errors, [], 'no script errors on the page');
  await browser.close();
});

const raw = async (locator) => JSON.parse(await locator.getAttribute('data-raw'));

const hoverSpeed = (frac) => hoverTrace(page, frac);

test('header shows the session in driver units', async () => {
  assert.equal(await page.getAttribute('body', 'data-kind'), 'session');
  const value = (key) => page.locator(`.doc-header .item[data-key=${key}] .value`).textContent();
  assert.equal(await value('track_name'), 'Autodromo Vallée-Sombre');
  assert.equal(await value('track_config'), 'Full Course');
  assert.equal(await value('car_name'), 'Kestrel Evo 4 (id 107)');
  assert.equal(await value('session_type'), 'Offline Testing');
  assert.equal(await value('air_temp_c'), '17.2 °C');
  assert.equal(await value('track_temp_c'), '20.3 °C');
  // The fastest complete lap; the document's best is the out-lap from the pit box, shown beside it.
  assert.equal(await value('best_complete'), '1:20.649 (lap 3)');
  assert.equal(await value('best_lap_time_ms'), '0:11.666 (lap 0, out-lap)');
  assert.match(
    await page.getAttribute('.doc-header .item[data-key=best_complete]', 'title'),
    /does not start at the line/,
  );
  // Best sectors 1 and 2 of lap 3 (80.649 s) and 3 of lap 2, stated as a lap time: the sector times
  // add up to 1:20.633, and lap 2 is closed 17 ms after its last sample.
  assert.equal(await value('theoretical_best'), '1:20.650');
  assert.equal(await value('track_length_km'), '4.300 km');
});

test('laps table holds every lap with its document values', async () => {
  const rows = page.locator('#laps-table tbody tr');
  assert.equal(await rows.count(), doc.laps.length);
  for (let i = 0; i < doc.laps.length; i++) {
    const lap = doc.laps[i];
    const row = rows.nth(i);
    const col = (c) => row.locator(`td[data-col=${c}]`);
    assert.equal(await raw(col('lap')), lap.lap_number);
    assert.equal(await raw(col('time')), lap.lap_time_ms);
    for (let k = 0; k < 3; k++) {
      const st = lap.sector_times[k];
      if (st === undefined) assert.equal(await col(`s${k + 1}`).textContent(), '—');
      else assert.equal(await raw(col(`s${k + 1}`)), st);
    }
    for (const key of [
      'avgSpeed',
      'maxSpeed',
      'maxRpm',
      'maxThrottle',
      'maxBrake',
      'maxLatG',
      'maxLongG',
      'fuelUsed',
    ]) {
      assert.equal(await raw(col(key)), lap.summary[key], `lap ${i} ${key}`);
    }
    assert.equal(await raw(col('samples')), lap.samples.length);
    assert.equal(await raw(col('zones')), lap.braking_zones.length);
  }
  // Shown in driver units.
  const lap2 = rows.nth(2);
  assert.equal(await lap2.locator('td[data-col=time]').textContent(), '1:20.700');
  assert.equal(await lap2.locator('td[data-col=s1]').textContent(), '29.883');
  assert.match(
    await lap2.locator('td[data-col=maxSpeed]').textContent(),
    /^298\.8 km\/h83\.01 m\/s$/,
  );
  assert.equal(await lap2.locator('td[data-col=maxBrake]').textContent(), '98.8 %');
  // The fastest complete lap, lap kinds, best sectors; partial sectors marked as such.
  assert.deepEqual(
    await page.locator('#laps-table tr.best-lap td[data-col=lap]').allTextContents(),
    ['★ 3'],
  );
  assert.deepEqual(await page.locator('#laps-table td[data-col=kind]').allTextContents(), [
    'out-lap',
    'complete',
    'complete',
    'complete',
    'in-lap',
  ]);
  const best = await page
    .locator('#laps-table td.best-sector')
    .evaluateAll((tds) => tds.map((td) => [td.closest('tr').dataset.index, td.dataset.col]));
  assert.deepEqual(best.sort(), [
    ['2', 's3'],
    ['3', 's1'],
    ['3', 's2'],
  ]);
  const partial = await page
    .locator('#laps-table td.partial')
    .evaluateAll((tds) => tds.map((td) => [td.closest('tr').dataset.index, td.dataset.col]));
  assert.deepEqual(partial.sort(), [
    ['0', 's1'],
    ['4', 's3'],
  ]);
});

test('laps table sorts by a column, both ways', async () => {
  const order = () =>
    page
      .locator('#laps-table tbody tr')
      .evaluateAll((trs) => trs.map((tr) => Number(tr.dataset.index)));
  const byTime = doc.laps
    .map((l, i) => [l.lap_time_ms, i])
    .sort((a, b) => a[0] - b[0])
    .map(([, i]) => i);
  await page.click('#laps-table th[data-col=time]');
  assert.deepEqual(await order(), byTime);
  await page.click('#laps-table th[data-col=time]');
  assert.deepEqual(await order(), [...byTime].reverse());
  await page.click('#laps-table th[data-col=s2]');
  assert.deepEqual((await order()).slice(0, 2), [3, 2]);
  await page.click('#laps-table th[data-col=lap]');
  assert.deepEqual(await order(), [0, 1, 2, 3, 4]);
});

test('hovering a trace shows the values at that distance and the place on the map', async () => {
  await page.selectOption('#lap-select', '2');
  await page.selectOption('#reference-select', 'none');
  const lap = doc.laps[2];
  for (const frac of [0.25, 0.6]) {
    const r = await hoverSpeed(frac);
    const s = lap.samples[r.index];
    // The sample lies where the cursor is: the trace spans the lap's distance.
    const d0 = lap.samples[0].d;
    const d1 = lap.samples[lap.samples.length - 1].d;
    assert.ok(
      Math.abs(s.d - (d0 + frac * (d1 - d0))) < 50,
      `sample at d=${s.d} under the cursor at ${frac}`,
    );
    assert.equal(await r.text('speed'), `${(s.s * 3.6).toFixed(1)} km/h · ${s.s.toFixed(2)} m/s`);
    assert.equal(await r.text('throttle'), `${(s.th / 100).toFixed(1)} %`);
    assert.equal(await r.text('brake'), `${(s.b / 100).toFixed(1)} %`);
    assert.equal(await r.text('gear'), String(s.g));
    assert.equal(
      await r.text('distance'),
      `${Math.round((s.d / 10000) * 4300)} m · ${(s.d / 100).toFixed(2)} %`,
    );
    assert.match(await r.text('steer'), new RegExp(`${(s.st / 1000).toFixed(3)} rad$`));
    assert.match(await page.getAttribute('.map', 'data-markers'), /^main:\d+(\.\d)?,\d+(\.\d)?$/);
  }
  await screenshot(page, 'session.png');
  // The readout's values never widen the side panel: the charts keep their width under the cursor,
  // and the end of the lap can be read.
  const widths = () =>
    page.evaluate(() =>
      ['.explorer-side', '.chart-speed .u-over'].map((s) =>
        Math.round(document.querySelector(s).getBoundingClientRect().width),
      ),
    );
  await page.mouse.move(1, 1);
  const before = await widths();
  assert.equal(before[0], 360);
  await page.selectOption('#reference-select', '0:3');
  for (const frac of [0.5, 0.9, 0.999]) {
    const r = await hoverSpeed(frac);
    assert.deepEqual(await widths(), before, `hovering at ${frac}`);
    if (frac === 0.999) assert.ok(r.index >= lap.samples.length - 3, `last samples: ${r.index}`);
  }
  await page.selectOption('#reference-select', 'none');
});

test('a second lap overlays the first', async () => {
  await page.selectOption('#lap-select', '3');
  await page.selectOption('#reference-select', '0:1');
  assert.equal(await page.locator('.chart-speed .u-over').count(), 1);
  const r = await hoverSpeed(0.5);
  assert.ok(r.compareIndex !== null, 'the readout has the compared lap');
  const main = doc.laps[3].samples[r.index];
  const cmp = doc.laps[1].samples[Number(r.compareIndex)];
  assert.ok(
    Math.abs(main.d - cmp.d) <= 10,
    `both laps read at one distance: ${main.d} vs ${cmp.d}`,
  );
  assert.equal(
    await r.text('speed', 'compare'),
    `${(cmp.s * 3.6).toFixed(1)} km/h · ${cmp.s.toFixed(2)} m/s`,
  );
  assert.deepEqual(await page.locator('.readout thead th').allTextContents(), [
    '',
    'Lap 3',
    'Lap 1 (reference)',
  ]);
  const markers = (await page.getAttribute('.map', 'data-markers'))
    .split(' ')
    .map((m) => m.split(':')[0]);
  assert.deepEqual(markers.sort(), ['compare', 'main']);
  await screenshot(page, 'session-compare.png');
  await page.selectOption('#reference-select', 'none');
});

test('braking zones of the chosen lap, and zooming to one', async () => {
  await page.locator('#laps-table tbody tr[data-index="1"]').click();
  assert.equal(await page.inputValue('#lap-select'), '1');
  const zones = doc.laps[1].braking_zones;
  const rows = page.locator('#zones-table tbody tr');
  assert.equal(await rows.count(), zones.length);
  for (let i = 0; i < zones.length; i++) {
    const col = (c) => rows.nth(i).locator(`td[data-col=${c}]`);
    for (const key of [
      'zoneNumber',
      'startDistPct',
      'endDistPct',
      'entrySpeed',
      'minSpeed',
      'exitSpeed',
      'duration',
      'maxBrake',
      'absActivationPct',
    ]) {
      assert.equal(await raw(col(key)), zones[i][key], `zone ${i} ${key}`);
    }
    assert.deepEqual(await raw(col('gears')), [
      zones[i].gearAtEntry,
      zones[i].gearAtExit,
      zones[i].gearChanges,
    ]);
  }
  const z = zones[3];
  const cells = (c) => rows.nth(3).locator(`td[data-col=${c}]`).textContent();
  assert.equal(
    await cells('entrySpeed'),
    `${(z.entrySpeed * 3.6).toFixed(1)} km/h${z.entrySpeed.toFixed(2)} m/s`,
  );
  assert.equal(await cells('duration'), `${z.duration.toFixed(3)} s`);
  assert.equal(
    await cells('trailShare'),
    `${((z.trailBrakeDistPct / (z.endDistPct - z.startDistPct)) * 100).toFixed(1)} %`,
  );
  assert.equal(
    await cells('startDistPct'),
    `${Math.round(z.startDistPct * 4300)} m · ${(z.startDistPct * 100).toFixed(1)} %`,
  );

  // Clicking a zone zooms the traces onto it: the middle of the trace is then inside the zone.
  await rows.nth(3).click();
  const r = await hoverSpeed(0.5);
  const d = doc.laps[1].samples[r.index].d / 10000;
  assert.ok(
    d >= z.startDistPct && d <= z.endDistPct,
    `${d} within zone ${z.startDistPct}..${z.endDistPct}`,
  );
  await page.click('button.link');
});
