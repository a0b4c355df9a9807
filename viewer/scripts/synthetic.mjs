#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Session and lap documents of made-up laps whose speeds are known exactly,
// for checking the viewer's arithmetic against values worked out by hand.
//
//   node scripts/synthetic.mjs OUT.json
//
// writes a session with an out-lap, flying laps, an in-lap, a second stint and
// a lap cut off by the end of the recording.
//
// A lap is a list of stretches driven at a constant speed, given in units of
// `d` (1/10000 of a lap) per sample at 60 samples per second, and of stops
// given in samples. `slower` stretches time by a factor: the same lap driven
// with every speed divided by it.
import { writeFileSync } from 'node:fs';

export const RATE = 60;
const TRACK_KM = 1.2;
const M_PER_UNIT = (TRACK_KM * 1000) / 10000;

/** Position (units of `d`, from `start`) after `r` samples of the stretches. */
function positionAt(start, stretches, r) {
  let x = start;
  let left = r;
  for (const s of stretches) {
    const n = s.stop ?? s.len / s.v;
    if (left <= n) return s.stop ? x : x + s.v * left;
    left -= n;
    if (!s.stop) x += s.len;
  }
  return x;
}

/** Samples taken by the lap in the stretches (unrounded: the first one not taken). */
export function duration(stretches) {
  return stretches.reduce((a, s) => a + (s.stop ?? s.len / s.v), 0);
}

/** The stretch driven at sample `r` (the last one after the lap's end). */
function stretchAt(stretches, r) {
  let left = r;
  for (const s of stretches) {
    const n = s.stop ?? s.len / s.v;
    if (left < n) return s;
    left -= n;
  }
  return stretches[stretches.length - 1];
}

/** Speed (units per sample) at sample `r`. */
function speedAt(stretches, r) {
  const s = stretchAt(stretches, r);
  return s.stop ? 0 : s.v;
}

/**
 * One lap object of a session document. `closed`: the next lap begins one
 * sample after the lap's last one (otherwise the recording ends at it).
 * `fuel` (litres at the start) and `wear` (fraction left) describe the car.
 */
export function makeLap({
  number,
  start = 0,
  stretches,
  slower = 1,
  closed = true,
  fuel = 20,
  wear = 1,
  boundaries = [0, 0.35, 0.7],
}) {
  const total = duration(stretches) * slower;
  const count = Math.floor(total) + (closed ? 0 : 1);
  const samples = [];
  let f = fuel;
  let w = wear;
  for (let r = 0; r < count; r++) {
    const x = positionAt(start, stretches, r / slower);
    const v = speedAt(stretches, r / slower) / slower;
    // A stretch may be driven on the brakes (`brake`: the share of full pressure).
    const braking = stretchAt(stretches, r / slower).brake ?? 0;
    const d = Math.round(((x % 10000) + 10000) % 10000 || (r > 0 ? 10000 : 0));
    const ms = v * RATE * M_PER_UNIT;
    f -= ms * 0.00001;
    w -= ms * 0.0000005;
    const hot = 60 + Math.min(30, r / 60);
    samples.push({
      b: v === 0 ? 10000 : Math.round(braking * 10000),
      d,
      fl: 24,
      fu: Math.round(f * 10),
      g: v === 0 ? 1 : 4,
      la: 0,
      lo: 0,
      r: Math.round(3000 + ms * 100),
      s: Math.round(ms * 100) / 100,
      st: 0,
      th: v === 0 ? 0 : 10000,
      ts: Math.round((r * 1000) / RATE),
      tt: [
        Math.round(hot * 10),
        Math.round(hot * 10) - 5,
        Math.round(hot * 10) - 30,
        Math.round(hot * 10) - 35,
      ],
      tw: [
        Math.round(w * 1000),
        Math.round(w * 1000),
        Math.round(w * 1000) + 1,
        Math.round(w * 1000) + 1,
      ],
    });
  }
  const lapTime = closed
    ? Math.floor((count * 1000) / RATE)
    : Math.floor(((count - 1) * 1000) / RATE);
  const speeds = samples.map((s) => s.s);
  const startFuel = samples[0].fu / 10;
  const endFuel = samples[samples.length - 1].fu / 10;
  return {
    braking_zones: [],
    lap_number: number,
    lap_time_ms: lapTime,
    samples,
    sector_times: sectorTimes(samples, boundaries),
    summary: {
      avgSpeed: speeds.reduce((a, b) => a + b, 0) / speeds.length,
      endFuel,
      fuelUsed: Math.max(0, startFuel - endFuel),
      maxBrake: Math.max(...samples.map((s) => s.b)) / 10000,
      maxLatG: 0,
      maxLongG: 0,
      maxRpm: Math.max(...samples.map((s) => s.r)),
      maxSpeed: Math.max(...speeds),
      maxThrottle: 1,
      sampleCount: samples.length,
      startFuel,
    },
  };
}

/** Sector times as the session tool measures them: from sample to sample, the last one to the lap's last sample. */
export function sectorTimes(samples, boundaries) {
  if (!samples.length || boundaries.length < 2) return [];
  const out = [];
  let mark = samples[0].ts;
  let k = 0;
  let prev = samples[0].d / 10000;
  for (const s of samples) {
    const cur = s.d / 10000;
    if (k + 1 < boundaries.length) {
      const b = boundaries[k + 1];
      const passed = prev > 0.9 && b < 0.1 ? cur < 0.1 : prev < b && b <= cur;
      if (passed) {
        out.push(s.ts - mark);
        mark = s.ts;
        k++;
      }
    }
    prev = cur;
  }
  out.push(samples[samples.length - 1].ts - mark);
  return out;
}

/** A session document around the laps, with a round track outline. */
export function makeSession(laps, name = 'Synthetic Ring') {
  const points = [];
  for (let i = 0; i < 400; i++) {
    const a = (i / 400) * 2 * Math.PI;
    points.push({ distPct: i / 400, x: 0.5 + 0.5 * Math.cos(a), y: 0.5 + 0.5 * Math.sin(a) });
  }
  const best = laps.length ? Math.min(...laps.map((l) => l.lap_time_ms)) : null;
  return {
    laps,
    session: {
      air_temp_c: 20,
      best_lap_time_ms: best,
      car_id: 1,
      car_name: 'Test Car',
      session_type: 'Offline Testing',
      total_laps: laps.length,
      track_config: null,
      track_id: 1,
      track_length_km: TRACK_KM,
      track_name: name,
      track_temp_c: 30,
    },
    track_outline: {
      bounds: { height: 1, maxX: 1, maxY: 1, minX: 0, minY: 0, width: 1 },
      points,
      trackConfig: null,
      trackId: 1,
    },
  };
}

/**
 * A flying lap from the line to the line: a fast straight, a slow corner, a
 * stop (a car standing: the distance does not increase), and two more
 * stretches. Every speed is a multiple of 3 and every stretch a multiple of
 * twice its speed, so a lap driven 1.5 times slower still lands each sample on
 * a whole unit of `d`.
 */
export const FLYING = [
  { v: 12, len: 3000 },
  { v: 3, len: 600 },
  { stop: 30 },
  { v: 6, len: 2400 },
  { v: 9, len: 3996 },
];

/** Out-lap from the pit box (97 % of the lap) to the line, in-lap back to it, and a lap cut off halfway. */
export const OUT_LAP = [{ v: 0.25, len: 300 }];
export const IN_LAP = [{ v: 9, len: 5400 }, { v: 3, len: 4296 }, { stop: 120 }];
export const CUT_OFF = [{ v: 6, len: 4800 }];

/**
 * A lap of three corners, each behind a stretch on the brakes, from the line
 * to the line (the same length as `FLYING`); `slowB` drives the middle corner
 * at two units a sample instead of three, which loses exactly 100 samples
 * there (1666.67 ms) and nothing anywhere else.
 */
export function cornersLap(slowB = false) {
  return [
    { v: 12, len: 1200 },
    { v: 6, len: 300, brake: 0.8 },
    { v: 3, len: 300 },
    { v: 12, len: 1800 },
    { v: 6, len: 300, brake: 0.8 },
    { v: slowB ? 2 : 3, len: 600 },
    { v: 12, len: 2400 },
    { v: 6, len: 300, brake: 0.8 },
    { v: 3, len: 300 },
    { v: 12, len: 2496 },
  ];
}

/** Where the middle corner of `cornersLap` lies (units of `d`), and the time it costs when slow (ms). */
export const CORNER_B = { from: 3600, to: 4500, lossMs: (100 * 1000) / RATE };

/** A session of two flying laps of `cornersLap`: the first loses time in the middle corner only. */
export function cornersSession() {
  return makeSession([
    makeLap({ number: 1, stretches: cornersLap(true) }),
    makeLap({ number: 2, stretches: cornersLap(false) }),
  ]);
}

/** The session of the kinds: out-lap, two flying laps, in-lap, out-lap, a flying lap, a lap cut off. */
export function stintsSession() {
  let fuel = 30;
  let n = 0;
  const laps = [];
  const add = (o) => {
    const lap = makeLap({ number: n++, fuel, ...o });
    fuel = lap.summary.endFuel;
    laps.push(lap);
  };
  add({ start: -300, stretches: OUT_LAP });
  add({ stretches: FLYING, slower: 1.5 });
  add({ stretches: FLYING });
  add({ stretches: IN_LAP });
  fuel = 30;
  add({ start: -300, stretches: OUT_LAP, number: 4 });
  add({ stretches: FLYING, slower: 1.5 });
  add({ stretches: CUT_OFF, closed: false });
  return makeSession(laps);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [out] = process.argv.slice(2);
  if (!out) {
    console.error('usage: synthetic.mjs OUT.json');
    process.exit(2);
  }
  writeFileSync(out, JSON.stringify(stintsSession(), null, 2));
  console.log(`${out}: synthetic session`);
}
