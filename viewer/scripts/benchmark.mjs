#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Measures the page on a long session in headless Chromium: the time to open
// it, to switch lap, reference and channels, and to redraw four overlaid laps.
//
//   node scripts/benchmark.mjs SESSION.json [SWITCHES]
//
// SESSION.json is, for instance, the session document of an hour-long
// recording (build/release/tools/ibtgen --minutes 60 --gps, then
// build/release/src/sesscan), or one written by make-big-session.mjs.
// Prints the figures; it asserts nothing.
import { statSync } from 'node:fs';
import { launch, openPage } from '../test/browser.mjs';

const [path, switchesArg = '24'] = process.argv.slice(2);
if (!path) {
  console.error('usage: benchmark.mjs SESSION.json [SWITCHES]');
  process.exit(2);
}
const switches = Number(switchesArg);
const stats = (times) => {
  const s = [...times].sort((a, b) => a - b);
  const median = s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return `median ${median.toFixed(0)} ms, slowest ${s[s.length - 1].toFixed(0)} ms over ${s.length}`;
};

/** Changes a control and waits until the change and the drawing that follows in its task are done. */
const change = (page, selector, value) =>
  page.evaluate(
    async ([selector, value]) => {
      const el = document.querySelector(selector);
      const t0 = performance.now();
      if (el.type === 'checkbox') el.checked = value;
      else el.value = value;
      el.dispatchEvent(new Event('change', { bubbles: true }));
      await new Promise((r) => setTimeout(r, 0));
      return performance.now() - t0;
    },
    [selector, value],
  );

const browser = await launch();
try {
  const mb = statSync(path).size / 1e6;
  const opens = [];
  let page = null;
  for (let k = 0; k < 3; k++) {
    if (page) await page.close();
    ({ page } = await openPage(browser.context, [path]));
    opens.push(
      await page.evaluate(() => performance.getEntriesByName('document opened').at(-1).detail),
    );
  }
  const laps = await page.locator('#lap-select option').count();
  console.log(`${path}: ${mb.toFixed(1)} MB, ${laps} laps`);
  for (const o of opens)
    console.log(
      `  opened in ${o.totalMs.toFixed(0)} ms (read ${o.readMs.toFixed(0)}, parse and check ${o.parseMs.toFixed(0)}, draw ${o.renderMs.toFixed(0)})`,
    );

  const lapTimes = [];
  const refTimes = [];
  for (let k = 0; k < switches / 2; k++) {
    const lap = (3 + k * 7) % laps;
    lapTimes.push(await change(page, '#lap-select', String(lap)));
    refTimes.push(await change(page, '#reference-select', `0:${(lap + 1 + k) % laps}`));
  }
  console.log(`  switching lap: ${stats(lapTimes)}`);
  console.log(`  switching reference: ${stats(refTimes)}`);
  const all = [...lapTimes, ...refTimes];

  const channels = await page.locator('.channel-chooser input[type=checkbox]').count();
  if (channels) {
    const chTimes = [];
    const ids = await page
      .locator('.channel-chooser input[type=checkbox]')
      .evaluateAll((els) => els.map((e) => e.value));
    for (let k = 0; k < switches; k++) {
      const id = ids[(k * 5) % ids.length];
      const on = await page.isChecked(`.channel-chooser input[value="${id}"]`);
      chTimes.push(await change(page, `.channel-chooser input[value="${id}"]`, !on));
    }
    console.log(`  switching a channel: ${stats(chTimes)}`);
    all.push(...chTimes);
  }
  console.log(`  every switch: ${stats(all)}`);

  if (await page.locator('.overlay-select').count()) {
    // Two more laps over the chosen one and its reference, then redraws of all four.
    for (const [k, lap] of [1, 5].entries())
      await change(page, `.overlay-select[data-slot="${k}"]`, `0:${lap % laps}`);
    const four = [];
    for (let k = 0; k < 8; k++)
      four.push(await change(page, '#lap-select', String((2 + k * 3) % laps)));
    console.log(`  four overlaid laps, redrawn for another lap: ${stats(four)}`);
  }
} finally {
  await browser.close();
}
