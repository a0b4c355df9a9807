// SPDX-License-Identifier: MIT
// Reading documents: recognition, lap distance, sectors, and formatting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as f from '../src/format.js';
import {
  bestSectors,
  displayDistance,
  lapKind,
  parseDocument,
  sectorBoundarySamples,
  trailShare,
  unwrapDistance,
  wholeSectors,
} from '../src/doc.js';
import { timeDelta } from '../src/delta.js';
import { resample } from '../src/charts.js';
import { pixelColumns, thinLine, thinPath } from '../src/thin.js';
import { example } from './browser.mjs';

test('formatting for drivers', () => {
  const cases = [
    [f.lapTime, 80700, '1:20.700'],
    [f.lapTime, 11666, '0:11.666'],
    [f.lapTime, 3599999, '59:59.999'],
    [f.lapTime, null, f.DASH],
    [f.shortTime, 34933, '34.933'],
    [f.shortTime, 61005, '1:01.005'],
    [f.shortTime, 7, '0.007'],
    [f.kmh, 45.68000030517578, '164.4 km/h'],
    [f.ms, 45.68000030517578, '45.68 m/s'],
    [f.pctOfFraction, 1.0000649690628052, '100.0 %'],
    [f.gear, -1, 'R'],
    [f.gear, 0, 'N'],
    [f.gear, 6, '6'],
    [f.degrees, -Math.PI / 2, '-90.0°'],
    [f.celsius, 17.15999984741211, '17.2 °C'],
    [f.g, null, f.DASH],
  ];
  for (const [fn, v, want] of cases) assert.equal(fn(v), want, `${fn.name}(${v})`);
});

test('documents are recognised, anything else is refused with a reason', () => {
  const session = {
    air_temp_c: 20,
    best_lap_time_ms: null,
    car_id: 1,
    car_name: 'Car',
    session_type: '',
    total_laps: 0,
    track_config: null,
    track_id: 1,
    track_length_km: null,
    track_name: 'X',
    track_temp_c: null,
  };
  const lapDoc = {
    brakingZones: [],
    coordinateSystem: 'normalized',
    isValid: true,
    lapNumber: 1,
    lapTimeMs: 100,
    sampleCount: 0,
    sampleRateHz: 60,
    summary: {},
    telemetrySamples: [],
  };
  assert.equal(parseDocument(JSON.stringify({ laps: [], session })).kind, 'session');
  assert.equal(parseDocument(`${JSON.stringify(lapDoc)}\n`).kind, 'lap');
  const lap = { braking_zones: [], lap_number: 1, lap_time_ms: 10, samples: [], summary: {} };
  const refused = [
    // Documents that look like one kind but lack what it holds: refused whole, saying what is missing.
    [
      '{"laps":[{"lap_number":1}],"session":{"track_name":"X"}}',
      /lap 1 of "laps" has no "braking_zones", "lap_time_ms", "samples", "summary"/,
    ],
    ['{"laps":[],"session":{}}', /Not a valid session document: "session" has no "air_temp_c", /],
    [
      '{"telemetrySamples":[],"lapNumber":3}',
      /Not a valid lap document: the document has no "brakingZones", "coordinateSystem"/,
    ],
    [
      JSON.stringify({ laps: [{ ...lap, samples: [{ ts: 0, d: 1, s: 1 }, { d: 2 }] }], session }),
      /lap 1 of "laps" sample 2 has no "ts", "s"/,
    ],
    [
      JSON.stringify({ laps: [{ ...lap, lap_time_ms: '10' }], session }),
      /"lap_time_ms" is not a number/,
    ],
    [
      JSON.stringify({ ...lapDoc, telemetrySamples: [5] }),
      /"telemetrySamples" sample 1 is not an object/,
    ],
    ['', /empty/],
    ['  \n', /empty/],
    ['{"laps":[', /not valid JSON/],
    ['[1,2]', /not an object/],
    ['{"laps":[]}', /Not a session document/],
    ['{"telemetrySamples":{}}', /nor a lap document/],
  ];
  for (const [text, why] of refused)
    assert.throws(() => parseDocument(text), why, JSON.stringify(text));
});

test('lap distance is unwrapped at the line and always ascending', () => {
  const dist = (ds) => Array.from(displayDistance(ds.map((d) => ({ d }))));
  // A lap whose first samples lie just before the line.
  assert.deepEqual(dist([9998, 9999, 2, 5, 5000, 9990]), [-2, -1, 2, 5, 5000, 9990]);
  // An out-lap from the pit exit to the line stays where it is.
  assert.deepEqual(dist([9729, 9800, 10000]), [9729, 9800, 10000]);
  // A lap that runs past the line at its end.
  assert.deepEqual(dist([3, 5000, 9999, 1, 4]), [3, 5000, 9999, 10001, 10004]);
  // A standing car (equal distances) or a backward step still gives ascending values.
  const still = dist([100, 100, 100, 99, 120]);
  for (let i = 1; i < still.length; i++)
    assert.ok(still[i] > still[i - 1], `ascending at ${i}: ${still}`);
  assert.equal(still[4], 120);
});

const lap = (sectors, firstD, lastD) => ({
  sector_times: sectors,
  samples: [
    { d: firstD, ts: 0 },
    { d: lastD, ts: 1 },
  ],
});

test('only sectors driven in full compete for the best sector', () => {
  const laps = [
    lap([11650], 9729, 10000), // out-lap: one entry, the pit exit to the line
    lap([34933, 31834, 19100], 1, 9998),
    lap([29883, 31734, 19066], 1, 10000),
    lap([29850, 31717, 19066], 3, 9999), // ties lap 2 in S3: the earlier lap keeps it
    lap([3000, 31000, 1284], 1, 4997), // cut short: every boundary passed, the last sector not finished
    lap([2000, 30000], 5000, 9999), // started mid-lap: S1 is not whole, S2 is the rest of the lap
  ];
  assert.deepEqual(wholeSectors(laps[0], 3), [false]);
  assert.deepEqual(wholeSectors(laps[4], 3), [true, true, false]);
  assert.deepEqual(wholeSectors(laps[5], 3), [false, false]);
  assert.deepEqual(bestSectors(laps), { count: 3, best: [4, 4, 2] });
});

test('best sectors of the example sessions', () => {
  // Out-lap, in-lap and a lap cut short never hold a best sector.
  const gps = example('two-laps-gps.sesscan').doc;
  assert.deepEqual(bestSectors(gps.laps).best, [3, 3, 2]);
  const partial = example('short-track-partial.sesscan').doc;
  const { best, count } = bestSectors(partial.laps);
  assert.equal(count, 5);
  assert.notEqual(best[4], 5, 'the cut-short last lap has no whole final sector');
  assert.deepEqual(best, [3, 2, 2, 5, 3]);
});

test('sector boundaries fall on the same place in every lap', () => {
  for (const name of ['two-laps-gps.sesscan', 'short-track-partial.sesscan']) {
    const { laps } = example(name).doc;
    const places = laps
      .filter((l) => l.samples[0].d < 100)
      .map((l) => sectorBoundarySamples(l).map((i) => l.samples[i].d));
    const ref = places.find((p) => p.length === Math.max(...places.map((q) => q.length)));
    assert.ok(ref.length >= 2, `${name}: boundaries found`);
    for (const p of places)
      p.forEach((d, k) =>
        assert.ok(
          Math.abs(d - ref[k]) <= 15,
          `${name}: boundary ${k} at ${d}, expected near ${ref[k]}`,
        ),
      );
  }
  // A boundary is the first sample at or after the summed time.
  const l = {
    sector_times: [20, 15, 5],
    samples: [0, 10, 20, 30, 40].map((ts) => ({ ts, d: ts })),
  };
  assert.deepEqual(sectorBoundarySamples(l), [2, 4]);
});

test('trail share is the trailing part of the zone distance', () => {
  assert.ok(
    Math.abs(trailShare({ startDistPct: 0.1, endDistPct: 0.14, trailBrakeDistPct: 0.01 }) - 25) <
      1e-9,
  );
  assert.equal(trailShare({ startDistPct: 0.1, endDistPct: 0.1, trailBrakeDistPct: 0 }), null);
  assert.equal(trailShare({ startDistPct: 0.1, endDistPct: 0.2, trailBrakeDistPct: null }), null);
});

test('laps are told apart by where they start and end', () => {
  const at = (ds, { v = 50, step = 17 } = {}) =>
    ds.map((d, i) => ({ d, ts: i * step, s: typeof v === 'function' ? v(i) : v }));
  const cases = [
    ['line to line, closed by the next lap', at([1, 5000, 9998]), 51, 'complete'],
    ['first samples just before the line', at([9998, 9999, 2, 5000, 9997]), 85, 'complete'],
    ['from the pit box to the line', at([9729, 9800, 10000]), 51, 'out'],
    ['the recording starts mid-lap', at([4000, 6000, 9999]), 51, 'out'],
    [
      'back to the pit box, standing',
      at([2, 5000, 9729], { v: (i) => (i === 2 ? 0 : 50) }),
      51,
      'in',
    ],
    ['cut off mid-lap while moving', at([1, 2500, 4997]), 34, 'incomplete'],
    ['at the line, but the recording ends there', at([1, 5000, 9950]), 34, 'incomplete'],
  ];
  for (const [what, samples, lapTime, want] of cases)
    assert.equal(lapKind(samples, lapTime), want, what);
});

test('time delta: laps that start past the line, a standing car, different sample counts', () => {
  // Constant speeds: the reference covers 5 units of d per 10 ms, the lap 4.
  const drive = (x0, perStep, steps, stand = null) => {
    const out = [];
    let x = x0;
    for (let i = 0; i < steps; i++) {
      out.push({ d: ((Math.round(x) % 10000) + 10000) % 10000, ts: i * 10, s: 40 });
      if (!(stand && i >= stand[0] && i < stand[1])) x += perStep;
    }
    return out;
  };
  const ref = { samples: drive(0, 5, 2000), lapTimeMs: 20000 };
  // A lap whose first samples lie just before the line: both clocks start at their first samples
  // and the reference's time is read at the lap's own distance, not shifted to its first sample.
  const lap = { samples: drive(-10, 4, 2503), lapTimeMs: 25030 };
  const d = timeDelta(lap, ref);
  assert.equal(d.x.length, lap.samples.length + 1, 'the lap end is added');
  assert.equal(d.lineToLine, true);
  for (const i of [0, 100, 1000, 2400]) {
    // At the lap's distance x it has driven (x + 10) / 4 steps, the reference x / 5.
    const x = d.x[i];
    const want = ((x + 10) / 4 - x / 5) * 10;
    assert.ok(Math.abs(d.delta[i] - want) < 1e-6, `at ${x}: ${d.delta[i]}, expected ${want}`);
  }
  assert.equal(d.final, 25030 - 20000);
  // A car standing for 50 steps loses 500 ms there and keeps it.
  const stood = timeDelta({ samples: drive(0, 5, 2050, [999, 1049]), lapTimeMs: 20500 }, ref);
  assert.equal(stood.delta[900], 0);
  assert.equal(stood.delta[1500], 500);
  assert.equal(stood.final, 500);
  // A lap that starts mid-lap is level with the reference where it joins it, and has no value before.
  const late = timeDelta({ samples: drive(5000, 4, 1200), lapTimeMs: 12000 }, ref);
  assert.equal(late.delta[0], 0);
  assert.ok(Math.abs(late.delta[1000] - (4000 / 4 - 4000 / 5) * 10) < 1e-6);
  // Nothing in common: no delta at all.
  const apart = timeDelta(
    { samples: drive(2000, 1, 100), lapTimeMs: 1000 },
    { samples: drive(5000, 1, 100), lapTimeMs: 1000 },
  );
  assert.equal(apart.final, null);
});

test('time delta of real laps whose first samples differ: the reference read at the same distance', () => {
  // An interpolation by distance written out plainly: each run of samples at one distance is one
  // point at its middle time, and the reference's time is interpolated between its points.
  const points = (samples) => {
    const x = unwrapDistance(samples);
    const pts = [];
    for (let i = 0; i < samples.length;) {
      let j = i;
      while (j + 1 < samples.length && x[j + 1] === x[i]) j++;
      pts.push({ x: x[i], t: (samples[i].ts + samples[j].ts) / 2, from: i, to: j });
      i = j + 1;
    }
    return pts;
  };
  const cases = [
    ['two-laps-gps', 3, 2],
    ['short-track-partial', 3, 4],
    ['short-track-partial', 2, 1],
  ];
  for (const [name, li, ri] of cases) {
    const { doc } = example(`${name}.sesscan`);
    const [lap, ref] = [doc.laps[li], doc.laps[ri]];
    assert.notEqual(lap.samples[0].d, ref.samples[0].d, `${name}: first samples differ`);
    const d = timeDelta(
      { samples: lap.samples, lapTimeMs: lap.lap_time_ms },
      { samples: ref.samples, lapTimeMs: ref.lap_time_ms },
    );
    const rp = points(ref.samples);
    let k = 0;
    let checked = 0;
    let worst = 0;
    for (const p of points(lap.samples)) {
      if (p.x < rp[0].x || p.x > rp[rp.length - 1].x) continue;
      while (rp[k + 1].x < p.x) k++;
      const a = rp[k];
      const b = rp[k + 1] ?? a;
      const tRef = b.x === a.x ? a.t : a.t + ((b.t - a.t) * (p.x - a.x)) / (b.x - a.x);
      for (let i = p.from; i <= p.to; i++) {
        const off = Math.abs(d.delta[i] - (p.t - tRef));
        worst = Math.max(worst, off);
        checked++;
      }
    }
    assert.ok(checked > lap.samples.length * 0.95, `${name}: ${checked} samples checked`);
    assert.ok(worst <= 5, `${name} lap ${li} against ${ri}: ${worst.toFixed(2)} ms off at worst`);
    assert.equal(d.final, lap.lap_time_ms - ref.lap_time_ms);
  }
});

test('the reference is drawn on the distances of the shown lap', () => {
  const at = [-5, 0, 5, 10, 15, 20, 25];
  assert.deepEqual(resample([0, 10, 20], [0, 100, 50], at, false), [
    null,
    0,
    50,
    100,
    75,
    50,
    null,
  ]);
  // Gears step: the nearer sample's gear, never a gear in between.
  assert.deepEqual(resample([0, 10, 20], [3, 4, 5], [0, 4, 6, 15.1, 20], true), [3, 3, 4, 5, 5]);
  // A missing value is not interpolated across.
  assert.deepEqual(resample([0, 10, 20], [null, 4, 5], [4, 15], false), [null, 4.5]);
});

test('a line thinned to pixel columns keeps the lowest and highest value of each column, in order', () => {
  // [0, 100] over 10 pixels from canvas position 50: columns 50 to 60, 10 units wide.
  const grid = pixelColumns(0, 100, 50, 10);
  assert.equal(grid.count, 11);
  assert.equal(grid.xs[0], 0);
  assert.equal(grid.xs.at(-1), 100);
  // Both distances of a column are drawn in it.
  for (let c = 0; c < grid.count; c++)
    for (const x of grid.xs.slice(2 * c, 2 * c + 2)) assert.equal(Math.round(50 + x / 10), 50 + c);
  const xs = [-20, 0, 2, 4, 11, 12, 13, 14, 31, 33, 96, 120];
  const ys = [99, 5, 9, 1, 3, 7, -2, 4, null, 8, 6, 99];
  // Empty places read as undefined.
  const out = Array.from(thinLine(xs, ys, grid));
  // Column 0 reaches its low (1) after its high (9); column 1 its high (7) before its low (-2).
  assert.deepEqual(out.slice(0, 4), [9, 1, 7, -2]);
  // A single value is one point of its column; a null is left out; columns without values stay empty;
  // what lies outside [0, 100] is left out.
  const empty = (columns) => new Array(2 * columns).fill(undefined);
  assert.deepEqual(out.slice(4), [...empty(1), 8, undefined, ...empty(6), 6, undefined]);
  const steps = Array.from({ length: 1000 }, (_, i) => i / 10);
  const noisy = steps.map((x, i) => Math.sin(x) + (i === 437 ? 50 : 0));
  const thin = thinLine(steps, noisy, grid).filter((v) => v !== undefined);
  assert.equal(Math.max(...thin), Math.max(...noisy), 'a one-sample peak is kept');
  assert.equal(Math.min(...thin), Math.min(...noisy));
});

test('the path of a line leaves out only the points the lines through the others draw anyway', () => {
  // A chart whose scales map values to canvas pixels one to one.
  const chart = (xs, ys) => ({
    data: [xs, ys],
    scales: { x: { min: 0, max: 100 }, y: { min: 0, max: 100 } },
    series: [{}, { scale: 'y' }],
    bbox: { left: 0, top: 0, width: 100, height: 100 },
  });
  globalThis.Path2D ??= class {
    points = [];
    moveTo(x, y) {
      this.points.push(['M', x, y]);
    }
    lineTo(x, y) {
      this.points.push(['L', x, y]);
    }
  };
  const xs = [0, 1, 2, 3, 3, 3, 3, 4, 5, 5, 5, 6];
  const ys = [10, 10, 10, 20, 30, 40, 80, 80, null, 30, 60, 30.2];
  const { stroke } = thinPath(chart(xs, ys), 1, 0, xs.length - 1);
  // y grows downwards: 100 - value. The level from x 0 to 2 is drawn from its ends, and column 3
  // from 20 to 80; the null is spanned; the peak of column 5 is kept; 30.2 falls on the pixel of 30.
  assert.deepEqual(stroke.points, [
    ['M', 0, 90],
    ['L', 2, 90],
    ['L', 3, 80],
    ['L', 3, 20],
    ['L', 4, 20],
    ['L', 5, 70],
    ['L', 5, 40],
    ['L', 6, 70],
  ]);
});
