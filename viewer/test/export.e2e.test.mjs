// SPDX-License-Identifier: MIT
// Export: the view as a PNG picture, the corner table and the laps table as CSV downloads.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { example, launch, openPage } from './browser.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

/** Clicks `selector` and returns the download it starts: its file name and bytes. */
async function downloaded(page, selector) {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: dl.suggestedFilename(), bytes: readFileSync(await dl.path()) };
}

const csv = (bytes) =>
  bytes
    .toString('utf8')
    .split('\r\n')
    .filter(Boolean)
    .map((l) => l.split(','));

test('the laps table, the corner table and the view are saved as files', async () => {
  const { path, doc } = example('two-laps-gps.sesscan');
  const { page, errors } = await openPage(browser.context, [path]);

  const laps = await downloaded(page, '.export-laps');
  assert.equal(laps.name, 'two-laps-gps.sesscan-laps.csv');
  const [head, ...rows] = csv(laps.bytes);
  assert.deepEqual(head.slice(0, 8), [
    'lap',
    'kind',
    'lap_time_ms',
    'gap_ms',
    's1_ms',
    's2_ms',
    's3_ms',
    'to_theoretical_ms',
  ]);
  assert.deepEqual(
    rows.map((r) => [Number(r[0]), r[1], Number(r[2])]),
    doc.laps.map((l, i) => [
      l.lap_number,
      i === 0 ? 'out-lap' : i === 4 ? 'in-lap' : 'complete',
      l.lap_time_ms,
    ]),
  );
  const col = (name) => head.indexOf(name);
  assert.equal(Number(rows[2][col('gap_ms')]), doc.laps[2].lap_time_ms - doc.laps[3].lap_time_ms);
  assert.equal(
    Number(rows[2][col('max_speed_kmh')]),
    +(doc.laps[2].summary.maxSpeed * 3.6).toFixed(2),
  );

  // The corner table of the shown lap (3) against the next fastest (2), as the page shows it.
  const corners = await downloaded(page, '.export-corners');
  assert.equal(corners.name, 'two-laps-gps.sesscan-lap3-corners.csv');
  const [chead, ...crows] = csv(corners.bytes);
  assert.equal(chead[0], 'corner');
  assert.equal(chead[chead.length - 1], 'time_ms');
  const shown = await page.locator('#corners-table tbody tr').count();
  assert.equal(crows.length, shown);
  const times = await page
    .locator('#corners-table td[data-col=time]')
    .evaluateAll((tds) => tds.map((td) => Math.round(JSON.parse(td.dataset.raw))));
  assert.deepEqual(
    crows.map((r) => Number(r[chead.length - 1])),
    times,
  );

  // The view: a PNG as wide as the traces and the side panel.
  const png = await downloaded(page, '.export-png');
  assert.equal(png.name, 'two-laps-gps.sesscan-lap3-view.png');
  assert.deepEqual([...png.bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const width = png.bytes.readUInt32BE(16);
  const box = await page.locator('.explorer').boundingBox();
  assert.equal(width, Math.round(box.width));
  assert.ok(png.bytes.length > 20000, `${png.bytes.length} bytes`);
  assert.deepEqual(errors, []);
  await page.close();
});
