// SPDX-License-Identifier: MIT
// The page with lap documents, with and without GPS.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { example, hoverTrace, launch, openPage, screenshot } from './browser.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

const raw = async (locator) => JSON.parse(await locator.getAttribute('data-raw'));

const cases = [
  { name: 'two-laps-gps.runpick-2', map: ['gps', 'xy'], time: '1:20.700', shot: 'lap-gps.png' },
  {
    name: 'late-start-no-gps.runpick-1',
    map: ['xy'],
    time: '1:28.450',
    shot: 'lap-dead-reckoning.png',
  },
];

for (const c of cases) {
  test(`lap document ${c.name}`, async () => {
    const { path, doc } = example(c.name);
    const { page, errors } = await openPage(browser.context, [path]);
    assert.equal(await page.getAttribute('body', 'data-kind'), 'lap');
    const value = (key) => page.locator(`.doc-header .item[data-key=${key}] .value`).textContent();
    assert.equal(await value('lapNumber'), String(doc.lapNumber));
    assert.equal(await value('lapTimeMs'), c.time);
    assert.equal(await value('sampleCount'), String(doc.sampleCount));
    assert.equal(
      await page.locator('.doc-header .item[data-key=gpsBounds]').count(),
      doc.gpsBounds ? 1 : 0,
    );

    // Summary: the document's values, in driver units.
    const col = (k) => page.locator(`#summary-table td[data-col=${k}]`);
    for (const [k, v] of Object.entries(doc.summary)) assert.equal(await raw(col(k)), v, k);
    const sm = doc.summary;
    assert.equal(
      await col('maxSpeed').textContent(),
      `${(sm.maxSpeed * 3.6).toFixed(1)} km/h${sm.maxSpeed.toFixed(2)} m/s`,
    );
    assert.equal(await col('brakePct').textContent(), `${sm.brakePct} %`);
    assert.equal(await col('maxRpm').textContent(), `${sm.maxRpm} rpm`);

    // The path: GPS first when the document has it, the dead-reckoned x/y otherwise.
    const sources = await page
      .locator('select.map-source option')
      .evaluateAll((os) => os.map((o) => o.value));
    assert.deepEqual(sources, c.map);
    assert.equal(await page.getAttribute('.map', 'data-empty'), 'false');

    // Hover: the lap document's own scales (pedals x1000, steering x100).
    const r = await hoverTrace(page, 0.4);
    const s = doc.telemetrySamples[r.index];
    assert.ok(Math.abs(s.d - 4000) < 100, `sample at d=${s.d} under the cursor`);
    assert.equal(await r.text('throttle'), `${(s.th / 10).toFixed(1)} %`);
    assert.equal(await r.text('brake'), `${(s.b / 10).toFixed(1)} %`);
    assert.equal(await r.text('speed'), `${(s.s * 3.6).toFixed(1)} km/h · ${s.s.toFixed(2)} m/s`);
    assert.match(await r.text('steer'), new RegExp(`${(s.st / 100).toFixed(3)} rad$`));
    assert.equal(await r.text('distance'), `${(s.d / 100).toFixed(2)} %`);
    assert.match(await page.getAttribute('.map', 'data-markers'), /^main:/);
    await screenshot(page, c.shot);

    // On the dead-reckoned path the marker sits on the sample's own x/y (y pointing up).
    if (c.map.length > 1) await page.selectOption('select.map-source', 'xy');
    const place = async (frac) => {
      const h = await hoverTrace(page, frac);
      const [, px, py] = (await page.getAttribute('.map', 'data-markers'))
        .match(/main:([\d.]+),([\d.]+)/)
        .map(Number);
      return { px, py, s: doc.telemetrySamples[h.index] };
    };
    const a = await place(0.15);
    const b = await place(0.55);
    const ratio = (b.px - a.px) / (b.s.x - a.s.x);
    assert.ok(ratio > 0, 'x grows to the right');
    assert.ok(
      Math.abs((a.py - b.py) / (b.s.y - a.s.y) - ratio) < 0.05 * ratio,
      'y grows upwards at the same scale as x',
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
}
