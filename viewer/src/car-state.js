// SPDX-License-Identifier: MIT
// The car lap by lap: fuel level and use, tyre temperatures and wear, from the
// laps' summaries and samples (fuel `fu` x10 litres, tyre temperatures `tt`
// x10 degrees, wear `tw` x1000 of new; wheels in the order LF, RF, LR, RR).
import { h, cell, dataTable } from './dom.js';
import * as f from './format.js';

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
import { LAP_KINDS } from './doc.js';

export const WHEELS = ['LF', 'RF', 'LR', 'RR'];

/** Per lap: fuel at start and end and used, mean tyre temperatures, tyre wear at the end and used. */
export function carState(laps) {
  const rows = laps.map((lap) => {
    const sm = lap.summary || {};
    const s = lap.samples || [];
    const sum = [0, 0, 0, 0];
    let count = 0;
    let firstWear = null;
    let lastWear = null;
    for (const x of s) {
      if (Array.isArray(x.tt) && x.tt.length === 4) {
        for (let k = 0; k < 4; k++) sum[k] += x.tt[k];
        count++;
      }
      if (Array.isArray(x.tw) && x.tw.length === 4) {
        if (!firstWear) firstWear = x.tw;
        lastWear = x.tw;
      }
    }
    return {
      startFuel: sm.startFuel,
      endFuel: sm.endFuel,
      fuelUsed: sm.fuelUsed,
      temps: count ? sum.map((v) => v / count / 10) : null,
      wear: lastWear ? lastWear.map((v) => v / 1000) : null,
      wearUsed: lastWear ? lastWear.map((v, k) => (firstWear[k] - v) / 1000) : null,
    };
  });
  return {
    rows,
    hasFuel: rows.some((r) => f.isNum(r.startFuel) && r.startFuel > 0),
    hasTemps: rows.some((r) => r.temps),
    hasWear: rows.some((r) => r.wear),
  };
}

/** Mean fuel used on complete laps (litres), or null. */
export function fuelPerLap(state, kinds) {
  const used = state.rows
    .filter((r, i) => kinds[i] === 'complete' && f.isNum(r.fuelUsed) && r.fuelUsed > 0)
    .map((r) => r.fuelUsed);
  return used.length ? used.reduce((a, b) => a + b, 0) / used.length : null;
}

/** The car-state section, or nothing when the laps carry none of it. */
export function carStateTable(state, laps, kinds) {
  if (!state.hasFuel && !state.hasTemps && !state.hasWear) return null;
  const heads = ['Lap', 'Kind'];
  if (state.hasFuel) heads.push('Fuel at start', 'Fuel at end', 'Fuel used');
  if (state.hasTemps) heads.push(...WHEELS.map((w) => `${w} temp`));
  if (state.hasWear) heads.push(...WHEELS.map((w) => `${w} wear`));
  const rows = laps.map((lap, i) => {
    const r = state.rows[i];
    const tds = [
      cell(String(lap.lap_number), lap.lap_number, { class: 'num', dataset: { col: 'lap' } }),
      h('td', { dataset: { col: 'kind' } }, LAP_KINDS[kinds[i]].label),
    ];
    if (state.hasFuel) {
      tds.push(
        cell(f.litres(r.startFuel), r.startFuel, { class: 'num', dataset: { col: 'startFuel' } }),
        cell(f.litres(r.endFuel), r.endFuel, { class: 'num', dataset: { col: 'endFuel' } }),
        cell(f.litres(r.fuelUsed), r.fuelUsed, { class: 'num', dataset: { col: 'fuelUsed' } }),
      );
    }
    if (state.hasTemps) {
      WHEELS.forEach((w, k) =>
        tds.push(
          h(
            'td',
            { class: 'num', dataset: { col: `temp${w}` }, title: 'mean over the lap' },
            r.temps ? f.celsius(r.temps[k]) : f.DASH,
          ),
        ),
      );
    }
    if (state.hasWear) {
      WHEELS.forEach((w, k) =>
        tds.push(
          h(
            'td',
            {
              class: 'num',
              dataset: { col: `wear${w}` },
              title: 'tread left at the end of the lap (of new), and worn during the lap',
            },
            r.wear
              ? h(
                  'span',
                  null,
                  f.pctOfFraction(r.wear[k]),
                  h('small', null, `-${f.pctOfFraction(r.wearUsed[k], 2)}`),
                )
              : f.DASH,
          ),
        ),
      );
    }
    return h('tr', { dataset: { index: String(i) } }, tds);
  });
  const notes = [];
  const perLap = fuelPerLap(state, kinds);
  const last = state.rows[state.rows.length - 1];
  if (state.hasFuel && perLap !== null) {
    notes.push(`Fuel use on complete laps: ${f.litres(perLap)} a lap on average.`);
    if (last && f.isNum(last.endFuel))
      notes.push(
        `Fuel left at the end: ${f.litres(last.endFuel)}, about ${plural(Math.floor(last.endFuel / perLap), 'more lap')}.`,
      );
  }
  return h(
    'section',
    { class: 'car-state' },
    h('h2', null, 'Car state by lap'),
    h(
      'p',
      { class: 'hint', id: 'fuel-note' },
      notes.join(' ') ||
        'Fuel from the lap summaries; tyre temperatures are means over the lap, wear is the tread left at its end.',
    ),
    dataTable('car-table', heads, rows),
  );
}
