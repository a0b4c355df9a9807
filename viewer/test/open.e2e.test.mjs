// SPDX-License-Identifier: MIT
// Opening documents: refusals, dropping, several documents, and an hour-long session.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  example,
  hoverTrace,
  launch,
  loadFiles,
  openPage,
  screenshot,
  viewerDir,
  workDir,
} from './browser.mjs';
import { makeBigSession } from '../scripts/make-big-session.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

test('files that are not documents are refused with a reason, and the page goes on', async () => {
  const dir = workDir();
  const files = [
    ['empty.json', '', /empty/],
    ['broken.json', '{"laps": [', /not valid JSON/],
    ['other.json', '{"name": "something else"}', /Not a session document/],
    // Documents that claim a kind but lack what it holds are refused whole, saying what is missing.
    [
      'half-session.json',
      '{"laps":[{"lap_number":1}],"session":{"track_name":"X"}}',
      /Not a valid session document: "session" has no .*lap 1 of "laps" has no "braking_zones", "lap_time_ms", "samples", "summary"/,
    ],
    ['empty-session.json', '{"laps":[],"session":{}}', /"session" has no "air_temp_c"/],
    [
      'half-lap.json',
      '{"telemetrySamples":[],"lapNumber":3}',
      /Not a valid lap document: the document has no "brakingZones", .*"lapTimeMs"/,
    ],
  ];
  const { page, errors } = await openPage(browser.context);
  for (const [name, text, why] of files) {
    writeFileSync(join(dir, name), text);
    await loadFiles(page, [join(dir, name)]);
    assert.equal(await page.getAttribute('body', 'data-state'), 'error');
    assert.equal(await page.getAttribute('#status', 'data-kind'), 'error');
    assert.match(await page.textContent('#status'), why);
    assert.doesNotMatch(await page.textContent('#status'), /undefined/);
    assert.equal(await page.locator('#doc-select option').count(), 0, `${name} is not listed`);
  }
  await loadFiles(page, [example('short-track-partial.runpick-1').path]);
  assert.equal(await page.getAttribute('body', 'data-kind'), 'lap');
  // The same file opened again is shown, not listed twice.
  await loadFiles(page, [example('short-track-partial.runpick-1').path]);
  assert.equal(await page.locator('#doc-select option').count(), 1);
  assert.match(await page.textContent('#status'), /already open/);
  // The busy status draws its spinner with borders: no character that needs a font the machine may lack.
  const spinner = await page.evaluate(() => {
    const status = document.getElementById('status');
    status.dataset.kind = 'busy';
    const before = getComputedStyle(status, '::before');
    return { content: before.content, animation: before.animationName };
  });
  assert.deepEqual(spinner, { content: '""', animation: 'spin' });
  assert.deepEqual(errors, []);
  await page.close();
});

test('a dropped document opens, and several open documents can be switched', async () => {
  const lap = example('short-track-partial.runpick-0');
  const session = example('short-track-partial.sesscan');
  const { page, errors } = await openPage(browser.context, [session.path]);
  assert.equal(await page.isHidden('#doc-select'), true);
  await page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'dropped-lap.json', { type: 'application/json' }));
    window.dispatchEvent(
      new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }),
    );
  }, lap.text);
  await page.waitForFunction(
    () => document.body.dataset.kind === 'lap' && document.body.dataset.state === 'ready',
  );
  assert.equal(await page.textContent('.doc-header h1'), `Lap 0 — ${'0:16.233'}`);
  assert.deepEqual(await page.locator('#doc-select option').allTextContents(), [
    'short-track-partial.sesscan.json (session)',
    'dropped-lap.json (lap)',
  ]);
  await page.selectOption('#doc-select', '0');
  assert.equal(await page.getAttribute('body', 'data-kind'), 'session');
  assert.equal(await page.locator('#laps-table tbody tr').count(), session.doc.laps.length);
  // Five sectors; the lap cut short keeps its last sector out of the best.
  assert.equal(await page.locator('#laps-table td.best-sector').count(), 5);
  assert.match(
    await page.getAttribute('#laps-table tr[data-index="5"] td[data-col=s5]', 'class'),
    /partial/,
  );
  await screenshot(page, 'session-five-sectors.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('an hour-long session opens and every lap and reference can be shown', async (t) => {
  const { doc, samples } = makeBigSession(example('two-laps-gps.sesscan').doc, 60);
  const path = join(workDir(), 'hour-session.json');
  const text = JSON.stringify(doc, null, 2);
  writeFileSync(path, text);
  const mb = text.length / 1e6;
  assert.ok(mb > 100, `an hour-long document is over 100 MB (${mb.toFixed(1)} MB)`);

  // The fastest of up to three opens: one slow read of the file by a busy machine does not decide.
  let best = null;
  for (let attempt = 0; attempt < 3 && !(best && best.timing.totalMs < 2000); attempt++) {
    const opened = await openPage(browser.context, [path]);
    const openedTiming = await opened.page.evaluate(
      () => performance.getEntriesByName('document opened').at(-1).detail,
    );
    if (best && best.timing.totalMs <= openedTiming.totalMs) {
      await opened.page.close();
    } else {
      if (best) await best.page.close();
      best = { ...opened, timing: openedTiming };
    }
  }
  const { page, errors, timing } = best;
  t.diagnostic(
    `hour-long session: ${mb.toFixed(1)} MB, ${doc.laps.length} laps, ${samples} samples; opened in ${(timing.totalMs / 1000).toFixed(2)} s ` +
      `(read ${(timing.readMs / 1000).toFixed(2)} s, parse ${(timing.parseMs / 1000).toFixed(2)} s, draw ${(timing.renderMs / 1000).toFixed(2)} s)`,
  );
  assert.equal(await page.locator('#laps-table tbody tr').count(), doc.laps.length);

  // Choosing another lap or another reference redraws the traces, the delta and the map at once:
  // the time from the choice until its work and the charts' drawing (which follows in the same
  // task's microtasks) are done, and until the next frame begins.
  const redraw = (sel, value) =>
    page.evaluate(
      async ([sel, value]) => {
        const el = document.querySelector(sel);
        const t0 = performance.now();
        el.value = value;
        el.dispatchEvent(new Event('change'));
        await new Promise((r) => setTimeout(r, 0));
        const drawn = performance.now() - t0;
        await new Promise((r) => requestAnimationFrame(() => r()));
        return { drawn, frame: performance.now() - t0 };
      },
      [sel, value],
    );
  const choices = [
    ['#lap-select', '42'],
    ['#reference-select', '0:43'],
    ['#lap-select', '7'],
    ['#reference-select', 'auto'],
    ['#lap-select', '20'],
    ['#reference-select', '0:21'],
    ['#lap-select', '33'],
    ['#reference-select', 'auto'],
  ];
  const times = [];
  for (const [sel, value] of choices) times.push(await redraw(sel, value));
  const drawn = times.map((t) => t.drawn).sort((a, b) => a - b);
  const median = (drawn[3] + drawn[4]) / 2;
  t.diagnostic(
    `switching lap or reference: ${times.map((t) => `${t.drawn.toFixed(0)} ms (next frame ${t.frame.toFixed(0)} ms)`).join(', ')}; median ${median.toFixed(0)} ms`,
  );
  // The times are measured, not asserted: on a busy machine they say little. scripts/benchmark.mjs
  // measures them over many switches.
  await page.selectOption('#lap-select', '42');
  await page.selectOption('#reference-select', '0:43');
  const t0 = Date.now();
  await page.click('#laps-table th[data-col=maxSpeed]');
  const sortMs = Date.now() - t0;
  const r = await hoverTrace(page, 0.5);
  assert.ok(r.index > 0 && r.compareIndex !== null);
  t.diagnostic(`sorting ${sortMs} ms`);
  await screenshot(page, 'hour-session.png');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page with embedded documents opens with them loaded', async () => {
  const dir = workDir();
  const session = structuredClone(example('short-track-partial.sesscan').doc);
  // Text that would end or comment out an inline script if it were embedded as it is.
  session.session.car_name = 'Car </script><!-- <script> "quoted" & co';
  writeFileSync(join(dir, 'embed-session.json'), JSON.stringify(session));
  const out = join(dir, 'embedded.html');
  execFileSync(process.execPath, [
    join(viewerDir, 'scripts/embed.mjs'),
    out,
    join(dir, 'embed-session.json'),
    example('short-track-partial.runpick-2').path,
  ]);
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(pathToFileURL(out).href);
  await page.waitForFunction(
    () =>
      document.querySelectorAll('#doc-select option').length === 2 &&
      document.body.dataset.state === 'ready',
  );
  assert.equal(
    await page.getAttribute('body', 'data-kind'),
    'lap',
    'the last embedded document is shown',
  );
  await page.selectOption('#doc-select', '0');
  assert.equal(
    await page.textContent('.doc-header .item[data-key=car_name] .value'),
    'Car </script><!-- <script> "quoted" & co (id 106)',
  );
  assert.deepEqual(errors, []);
  await page.close();
});

test('documents without laps, outline, positions or sectors still show what they have', async () => {
  const dir = workDir();
  const base = example('late-start-no-gps.sesscan').doc;
  const noLaps = {
    laps: [],
    session: { ...base.session, best_lap_time_ms: null, total_laps: 0, track_config: null },
  };
  const bare = { laps: base.laps.slice(1, 3), session: base.session };
  const lapDoc = example('late-start-no-gps.runpick-2').doc;
  const noXY = { ...lapDoc, telemetrySamples: lapDoc.telemetrySamples.map(({ x, y, ...s }) => s) };
  const cases = [
    [
      'no-laps.json',
      noLaps,
      async (page) => {
        assert.equal(await page.locator('#laps-table tbody tr').count(), 0);
        assert.match(await page.textContent('.view'), /no valid lap/);
        assert.equal(
          await page.textContent('.item[data-key=best_complete] .value'),
          'no complete lap',
        );
        assert.equal(await page.locator('.item[data-key=best_lap_time_ms]').count(), 0);
        assert.equal(await page.textContent('.item[data-key=track_config] .value'), '—');
      },
    ],
    [
      'no-outline.json',
      bare,
      async (page) => {
        assert.equal(await page.locator('#laps-table tbody tr').count(), 2);
        assert.equal(await page.locator('#laps-table th[data-col=s1]').count(), 0);
        // No GPS and no outline: the map is worked out from the heading and speed of a complete lap,
        // and the car is placed on it by its lap distance.
        assert.equal(await page.getAttribute('.map', 'data-empty'), 'false');
        assert.deepEqual(await page.locator('select.map-source option').allTextContents(), [
          'Dead reckoning (lap 3)',
        ]);
        await hoverTrace(page, 0.5);
        assert.match(await page.getAttribute('.map', 'data-markers'), /main:\d/);
        await screenshot(page, 'no-gps-dead-reckoning.png');
      },
    ],
    [
      // Without a heading either, the page says why there is no map.
      'no-heading.json',
      {
        ...bare,
        laps: bare.laps.map((l) => ({ ...l, samples: l.samples.map(({ yw, ...s }) => s) })),
      },
      async (page) => {
        assert.equal(await page.getAttribute('.map', 'data-empty'), 'true');
        assert.match(await page.textContent('.map-reason'), /no GPS and no track outline/);
      },
    ],
    [
      'no-positions.json',
      noXY,
      async (page) => {
        assert.equal(await page.getAttribute('.map', 'data-empty'), 'true');
        assert.deepEqual(await page.locator('select.map-source option').allTextContents(), [
          'no positions in this document',
        ]);
        const r = await hoverTrace(page, 0.5);
        assert.equal(await r.text('gear'), String(noXY.telemetrySamples[r.index].g));
      },
    ],
  ];
  for (const [name, doc, check] of cases) {
    writeFileSync(join(dir, name), JSON.stringify(doc));
    const { page, errors } = await openPage(browser.context, [join(dir, name)]);
    assert.equal(await page.getAttribute('body', 'data-state'), 'ready', name);
    await check(page);
    assert.deepEqual(errors, [], name);
    await page.close();
  }
});
