// SPDX-License-Identifier: MIT
// Coaching views: lap kinds, the fastest complete lap, the theoretical best,
// the time delta against a reference from any open document, the car's state.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { example, hoverTrace, launch, openPage, screenshot, workDir } from './browser.mjs';
import { stintsSession } from '../scripts/synthetic.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

const raw = async (locator) => JSON.parse(await locator.getAttribute('data-raw'));
const value = (page, key) =>
  page.locator(`.doc-header .item[data-key=${key}] .value`).textContent();
const kinds = (page) => page.locator('#laps-table td[data-col=kind]').allTextContents();

function stints() {
  const path = join(workDir(), 'stints.json');
  const doc = stintsSession();
  writeFileSync(path, JSON.stringify(doc, null, 2));
  return { path, doc };
}

/** The delta shown in the readout when hovering the speed trace at a fraction of its width. */
async function deltaAt(page, frac) {
  const r = await hoverTrace(page, frac);
  const ms = await page.getAttribute('.readout-delta', 'data-ms');
  return { index: r.index, ms: ms === '' ? null : Number(ms) };
}

test('lap kinds, the fastest complete lap and the theoretical best', async () => {
  // A recording with an out-lap, an in-lap back to the pit box, a second stint and a lap cut off by its end.
  const { path, doc } = stints();
  const { page, errors } = await openPage(browser.context, [path]);
  assert.deepEqual(await kinds(page), [
    'out-lap',
    'complete',
    'complete',
    'in-lap',
    'out-lap',
    'complete',
    'incomplete',
  ]);
  assert.equal(await value(page, 'best_complete'), '0:22.066 (lap 2)');
  // The document's best is the lap cut short, still shown for what it is.
  assert.equal(await value(page, 'best_lap_time_ms'), '0:13.333 (lap 6, incomplete)');
  assert.deepEqual(
    await page.locator('#laps-table tr.best-lap td[data-col=lap]').allTextContents(),
    ['★ 2'],
  );
  assert.match(
    await page.getAttribute('#laps-table th[data-col=kind]', 'title'),
    /out-lap does not start at the line/,
  );
  // Only sectors driven in full count: the in-lap's first sector (from the line, faster than any
  // flying lap's) does, its last one (into the pit box) does not, nor the out-laps' or the cut-off lap's.
  const st = (i) => doc.laps[i].sector_times;
  // Stated as a lap time: the lap holding the best last sector (lap 2) closes it.
  const lapTime = (i) => doc.laps[i].lap_time_ms;
  const theoretical = st(3)[0] + st(2)[1] + st(2)[2] + lapTime(2) - st(2).reduce((a, b) => a + b);
  assert.equal(
    await raw(page.locator('.doc-header .item[data-key=theoretical_best] .value')),
    theoretical,
  );
  const toTheoretical = (i) =>
    page.locator(`#laps-table tr[data-index="${i}"] td[data-col=toTheoretical]`);
  assert.equal(await raw(toTheoretical(2)), st(2)[0] - st(3)[0]);
  assert.equal(await raw(toTheoretical(1)), lapTime(1) - theoretical);
  assert.equal(await toTheoretical(3).textContent(), '—', 'an in-lap has no whole last sector');
  assert.equal(
    await raw(page.locator('#laps-table tr[data-index="5"] td[data-col=gap]')),
    doc.laps[5].lap_time_ms - doc.laps[2].lap_time_ms,
  );

  // The lap-time chart: one mark per lap, out- and in-laps apart from complete ones; a click shows that lap.
  const marks = page.locator('svg.lap-chart .mark');
  assert.equal(await marks.count(), doc.laps.length);
  assert.equal(await page.locator('svg.lap-chart .mark-complete').count(), 3);
  await marks.nth(5).click();
  assert.equal(await page.inputValue('#lap-select'), '5');
  assert.match(await marks.nth(5).getAttribute('class'), /chosen/);
  assert.deepEqual(errors, []);
  await page.close();

  // The example recordings: pit box to the line, a return to the box, a recording cut off mid-lap.
  const cases = [
    ['two-laps-gps.sesscan', ['out-lap', 'complete', 'complete', 'complete', 'in-lap']],
    [
      'short-track-partial.sesscan',
      ['out-lap', 'complete', 'complete', 'complete', 'complete', 'incomplete'],
    ],
    ['late-start-no-gps.sesscan', ['complete', 'complete', 'complete', 'in-lap']],
  ];
  for (const [name, want] of cases) {
    const { page: p } = await openPage(browser.context, [example(name).path]);
    assert.deepEqual(await kinds(p), want, name);
    await p.close();
  }
});

test('the time delta of two laps driven at speeds a constant factor apart', async () => {
  // Lap 1 drives every stretch of lap 2 1.5 times slower (a stop included), so at every
  // distance it has taken 1.5 times as long: the delta is a third of its own time there.
  const { path, doc } = stints();
  const { page, errors } = await openPage(browser.context, [path]);
  await page.selectOption('#lap-select', '1');
  assert.equal(await page.inputValue('#reference-select'), 'auto');
  assert.match(await page.locator('#reference-select option[value=auto]').textContent(), /lap 2/);
  const lap = doc.laps[1].samples;
  let checked = 0;
  for (let k = 1; k < 20; k++) {
    const { index, ms } = await deltaAt(page, k / 20);
    // Where the car stands the delta grows: a distance there has no single time.
    if (lap[index].d === 3600) continue;
    const analytic = (index * 1000) / 60 / 3;
    assert.ok(
      Math.abs(ms - analytic) <= 1,
      `at d=${lap[index].d}: ${ms} ms, expected ${analytic.toFixed(2)} ms`,
    );
    checked++;
  }
  assert.ok(checked >= 15, `${checked} distances checked`);
  const final = Number(await page.getAttribute('.delta-final', 'data-ms'));
  assert.equal(final, doc.laps[1].lap_time_ms - doc.laps[2].lap_time_ms);
  assert.equal(await page.textContent('.delta-final'), ` final +${(final / 1000).toFixed(3)} s`);
  await screenshot(page, 'delta-synthetic.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the final delta of real laps is the difference of their lap times', async () => {
  const { path, doc } = example('two-laps-gps.sesscan');
  const { page, errors } = await openPage(browser.context, [path]);
  // The fastest complete lap is shown first, against the next fastest.
  assert.equal(await page.inputValue('#lap-select'), '3');
  const final = () => page.getAttribute('.delta-final', 'data-ms').then(Number);
  assert.equal(await final(), doc.laps[3].lap_time_ms - doc.laps[2].lap_time_ms);
  for (const [lap, ref] of [
    ['1', '0:2'],
    ['2', '0:3'],
  ]) {
    await page.selectOption('#lap-select', lap);
    await page.selectOption('#reference-select', ref);
    assert.equal(
      await final(),
      doc.laps[lap].lap_time_ms - doc.laps[ref.split(':')[1]].lap_time_ms,
      `lap ${lap} against ${ref}`,
    );
  }
  // An out-lap from the pit box is level with the reference where it moves off (it stood there
  // for seconds first); a couple of metres on it has lost what a standing start costs.
  await page.selectOption('#lap-select', '0');
  const first = await deltaAt(page, 0.02);
  assert.ok(first.ms > 0 && first.ms < 1000, `out-lap after its first metres: ${first.ms} ms`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a reference from a second document: a lap document against a session, and the session against it', async () => {
  const session = example('two-laps-gps.sesscan');
  const lapDoc = example('two-laps-gps.runpick-2');
  const { page, errors } = await openPage(browser.context, [session.path, lapDoc.path]);
  // The lap document against lap 3 of the session.
  assert.equal(await page.getAttribute('body', 'data-kind'), 'lap');
  await page.selectOption('#reference-select', '0:3');
  assert.equal(
    Number(await page.getAttribute('.delta-final', 'data-ms')),
    lapDoc.doc.lapTimeMs - session.doc.laps[3].lap_time_ms,
  );
  const r = await hoverTrace(page, 0.5);
  const cmp = session.doc.laps[3].samples[Number(r.compareIndex)];
  // Each document read with its own scales: the session's pedals x10000, the lap document's x1000.
  assert.equal(await r.text('throttle', 'compare'), `${(cmp.th / 100).toFixed(1)} %`);
  assert.equal(
    await r.text('throttle'),
    `${(lapDoc.doc.telemetrySamples[r.index].th / 10).toFixed(1)} %`,
  );
  assert.deepEqual(
    (await page.getAttribute('.map', 'data-markers'))
      .split(' ')
      .map((m) => m.split(':')[0])
      .sort(),
    ['compare', 'main'],
  );
  await screenshot(page, 'lap-reference.png');

  // The session against the lap document: the same lap, so no time between them but the sign.
  await page.selectOption('#doc-select', '0');
  await page.selectOption('#lap-select', '3');
  await page.selectOption('#reference-select', '1:0');
  assert.equal(
    Number(await page.getAttribute('.delta-final', 'data-ms')),
    session.doc.laps[3].lap_time_ms - lapDoc.doc.lapTimeMs,
  );
  const h = await hoverTrace(page, 0.3);
  assert.deepEqual(await page.locator('.readout thead th').allTextContents(), [
    '',
    'Lap 3',
    'Lap 2 of two-laps-gps.runpick-2.json',
  ]);
  // The reference car is drawn where it was at the same time into the lap.
  const markers = await page.getAttribute('.map', 'data-markers');
  assert.match(markers, /main:.* compare:|compare:.* main:/);
  assert.ok(Number(await page.getAttribute('.readout', 'data-ghost-index')) >= 0);
  assert.ok(h.compareIndex !== null);
  await screenshot(page, 'session-reference-lap-document.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('fuel and tyres lap by lap', async () => {
  const { path, doc } = example('two-laps-gps.sesscan');
  const { page, errors } = await openPage(browser.context, [path]);
  const rows = page.locator('#car-table tbody tr');
  assert.equal(await rows.count(), doc.laps.length);
  const lap = doc.laps[2];
  const col = (c) => rows.nth(2).locator(`td[data-col=${c}]`);
  for (const k of ['startFuel', 'endFuel', 'fuelUsed'])
    assert.equal(await raw(col(k)), lap.summary[k], k);
  const meanLF = lap.samples.reduce((a, s) => a + s.tt[0], 0) / lap.samples.length / 10;
  assert.equal(await col('tempLF').textContent(), `${meanLF.toFixed(1)} °C`);
  const wear = lap.samples[lap.samples.length - 1].tw[3];
  assert.match(await col('wearRR').textContent(), new RegExp(`^${(wear / 10).toFixed(1)} %`));
  assert.match(await page.textContent('#fuel-note'), /a lap on average.*about \d+ more laps/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a reference from another track warns, and its delta shows only when asked for', async () => {
  const here = example('two-laps-gps.sesscan');
  const other = example('short-track-partial.sesscan');
  const lapDoc = example('two-laps-gps.runpick-2');
  const { page, errors } = await openPage(browser.context, [here.path, other.path, lapDoc.path]);
  await page.selectOption('#doc-select', '0');
  await page.selectOption('#reference-select', '1:2');
  // The closed list names the document the reference comes from.
  assert.match(
    await page.locator('#reference-select option:checked').textContent(),
    /^Lap 2 - .* · short-track-partial\.sesscan\.json$/,
  );
  const warning = page.locator('.track-warning');
  assert.match(await warning.textContent(), /named "Autodromo Vallée-Sombre" and "Kelderwick/);
  assert.match(await warning.textContent(), /about 4300 m against 1100 m/);
  assert.equal(await page.locator('.chart-delta').count(), 0, 'no delta against another track');
  await page.click('.track-warning button.insist');
  assert.equal(await page.locator('.chart-delta').count(), 1);
  assert.match(await warning.textContent(), /compares laps of different tracks/);
  // A lap document names no track: its lap length and GPS area are compared, and they agree.
  await page.selectOption('#reference-select', '2:0');
  assert.equal(await warning.count(), 0);
  assert.equal(await page.locator('.chart-delta').count(), 1);
  // The lap document against the other track's session: told apart by its length and GPS area.
  await page.selectOption('#doc-select', '2');
  await page.selectOption('#reference-select', '1:3');
  assert.match(await warning.textContent(), /about 4300 m against 1100 m/);
  assert.equal(await page.locator('.chart-delta').count(), 0);
  await screenshot(page, 'other-track-warning.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('each document is shown again as it was left: lap, reference and zoom', async () => {
  const session = example('two-laps-gps.sesscan');
  const lapDoc = example('two-laps-gps.runpick-2');
  const { page, errors } = await openPage(browser.context, [session.path, lapDoc.path]);
  await page.selectOption('#reference-select', '0:1');
  await page.selectOption('#doc-select', '0');
  await page.selectOption('#lap-select', '2');
  await page.selectOption('#reference-select', '1:0');
  // Zoom by dragging across the speed trace.
  await page.locator('.chart-speed').scrollIntoViewIfNeeded();
  const box = await page.locator('.chart-speed .u-over').boundingBox();
  await page.mouse.move(box.x + box.width * 0.3, box.y + 20);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.5, box.y + 20, { steps: 5 });
  await page.mouse.up();
  const range = () =>
    page.evaluate(() => document.querySelector('.chart-speed').dataset.range || '');
  const zoomed = await range();
  assert.notEqual(zoomed, '');
  await page.selectOption('#doc-select', '1');
  assert.equal(await page.inputValue('#reference-select'), '0:1');
  await page.selectOption('#doc-select', '0');
  assert.equal(await page.inputValue('#lap-select'), '2');
  assert.equal(await page.inputValue('#reference-select'), '1:0');
  assert.equal(await range(), zoomed);
  assert.deepEqual(errors, []);
  await page.close();
});
