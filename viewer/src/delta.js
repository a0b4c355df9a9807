// SPDX-License-Identifier: MIT
// Time gained and lost against a reference lap, by lap distance.
import { lapEnds, unwrapDistance } from './doc.js';

/** Below this speed (m/s) a car stands: its samples at one distance are a stop. */
const STANDING = 0.5;

/**
 * The time-against-distance line of a lap: distances `x` (units of `d`,
 * unwrapped, never decreasing) and times `t` (ms).
 *
 * Distances are whole units of `d` in the documents, so a slow car has runs of
 * samples at one distance. A moving car passed that distance in the middle of
 * the run, so the run is one point at its middle time. A car that stands
 * still leaves two points at one distance, when it arrived and when it left,
 * so that the time it stood is lost at that distance and not spread over the
 * distance around it. A car that rolls back adds no point until it has passed
 * its furthest distance again. When the lap was closed by the next lap, its
 * lap time ends one sample interval after the last sample, where the next
 * lap's first sample lies; that end is added, placed at the pace of the last
 * points, so that the line ends at the lap time.
 *
 * Also returned: `sx`, the unwrapped distance of every sample; `own`, the time
 * of every sample on the line (its time stamp, or the middle of its run);
 * `closed`, whether the end was added; `ends`, the lap's `lapEnds`.
 */
export function timeLine(samples, lapTimeMs) {
  const sx = unwrapDistance(samples);
  const count = samples.length;
  const own = new Float64Array(count);
  const x = [];
  const t = [];
  let far = -Infinity;
  for (let i = 0; i < count;) {
    let j = i + 1;
    let standing = typeof samples[i].s === 'number' && samples[i].s < STANDING;
    while (j < count && sx[j] === sx[i]) {
      if (typeof samples[j].s === 'number' && samples[j].s < STANDING) standing = true;
      j++;
    }
    const first = samples[i].ts;
    const last = samples[j - 1].ts;
    const passed = sx[i] > far;
    if (standing || j - i === 1) {
      for (let k = i; k < j; k++) own[k] = samples[k].ts;
      if (passed) {
        x.push(sx[i]);
        t.push(first);
        if (last !== first) {
          x.push(sx[i]);
          t.push(last);
        }
      }
    } else {
      const mid = (first + last) / 2;
      own.fill(mid, i, j);
      if (passed) {
        x.push(sx[i]);
        t.push(mid);
      }
    }
    if (passed) far = sx[i];
    i = j;
  }
  const n = x.length;
  const ends = lapEnds(samples, lapTimeMs);
  let closed = false;
  if (n > 0 && typeof lapTimeMs === 'number' && !ends.cutOff && lapTimeMs > t[n - 1]) {
    // Pace over the last tenth of a second or so, which evens out the rounding of
    // distances and time stamps; a lap of one point moves one lap per lap time.
    const k = Math.max(0, n - 7);
    const pace = t[n - 1] > t[k] ? (x[n - 1] - x[k]) / (t[n - 1] - t[k]) : 10000 / lapTimeMs;
    x.push(x[n - 1] + Math.max(pace * (lapTimeMs - t[n - 1]), 1e-6));
    t.push(lapTimeMs);
    closed = true;
  }
  return { x: Float64Array.from(x), t: Float64Array.from(t), sx, own, closed, ends };
}

/** Time lines worked out once per lap (its samples never change), by lap time. */
const timeLines = new WeakMap();

function cachedTimeLine(samples, lapTimeMs) {
  let byTime = timeLines.get(samples);
  if (!byTime) timeLines.set(samples, (byTime = new Map()));
  if (!byTime.has(lapTimeMs)) byTime.set(lapTimeMs, timeLine(samples, lapTimeMs));
  return byTime.get(lapTimeMs);
}

/**
 * The running time difference of a lap against a reference, at every sample of
 * the lap and at the lap's end: positive where the lap is slower.
 *
 * Both laps are set on the same lap distance: the reference's time is
 * interpolated at the lap's own distances, never shifted. When both run from
 * the line to the line, each lap's clock starts at its first sample, the first
 * one past the line, so the two clocks start together; where the lap's first
 * or last samples lie a little beyond the reference's (they can lie a few
 * ten-thousandths of a lap apart), the reference's time is carried on at its
 * pace there. The lap's end, where the next lap began, is the lap time: the
 * last value is exactly the difference of the lap times. Otherwise the
 * difference starts from 0 where both laps have been driven first (an out-lap
 * against a flying lap starts at the pit exit), or where the lap moves off
 * from there.
 *
 * `lap` and `ref` are `{samples, lapTimeMs}`. Returns `x` (the lap's unwrapped
 * distance, one entry per sample and one for the end when the lap was closed),
 * `delta` (ms, null where the reference has no time for that distance),
 * `final` (the last value that is not null, or null), `lineToLine` (whether
 * both laps run from the line to the line, so that `final` is the difference
 * of the lap times) and `offset` (the lap's time minus the reference's where
 * the difference is 0; null when the laps share no distance).
 */
export function timeDelta(lap, ref) {
  const L = cachedTimeLine(lap.samples, lap.lapTimeMs);
  const R = cachedTimeLine(ref.samples, ref.lapTimeMs);
  const n = lap.samples.length;
  const x = new Float64Array(n + (L.closed ? 1 : 0));
  const own = new Float64Array(x.length);
  x.set(L.sx);
  own.set(L.own);
  if (L.closed) {
    x[n] = L.x[L.x.length - 1];
    own[n] = L.t[L.t.length - 1];
  }
  const delta = new Array(x.length).fill(null);
  const none = { x, delta, final: null, lineToLine: false, offset: null };
  if (L.x.length === 0 || R.x.length === 0) return none;
  const lineToLine = L.closed && R.closed && L.ends.startsAtLine && R.ends.startsAtLine;
  const tr = referenceTimes(R, x, lineToLine ? EDGE : 0);
  // Zero where both laps have first been driven; a lap that begins standing
  // there (an out-lap in the pit box) from the moment it moves off.
  let start = tr.findIndex((v) => !Number.isNaN(v));
  if (start < 0) return none;
  if (!lineToLine)
    while (start + 1 < x.length && x[start + 1] === x[start] && !Number.isNaN(tr[start + 1]))
      start++;
  const base = lineToLine ? 0 : own[start] - tr[start];
  let final = null;
  for (let i = start; i < x.length; i++) {
    if (!Number.isNaN(tr[i])) delta[i] = own[i] - tr[i] - base;
  }
  if (lineToLine) delta[x.length - 1] = lap.lapTimeMs - ref.lapTimeMs;
  for (let i = x.length - 1; i >= 0 && final === null; i--) final = delta[i];
  return { x, delta, final, lineToLine, offset: base };
}

/** How far (units of `d`) the reference's time is carried on beyond its first and last points. */
const EDGE = 100;

/** The pace (units of `d` per ms) between points `a` and `b` of a time line, or NaN. */
function paceBetween(rx, rt, a, b) {
  return rt[b] > rt[a] && rx[b] > rx[a] ? (rx[b] - rx[a]) / (rt[b] - rt[a]) : NaN;
}

/**
 * The time of the time line `R` at every distance of `x` (NaN where it has
 * none); within `edge` units before its first point or after its last one, the
 * time at the pace of its first or last few points.
 */
function referenceTimes(R, x, edge) {
  // The distances mostly rise, so a cursor walks along the reference instead
  // of searching it each time.
  const tr = new Float64Array(x.length).fill(NaN);
  const rx = R.x;
  const rt = R.t;
  const last = rx.length - 1;
  const k = Math.min(last, 6);
  const headPace = last > 0 ? paceBetween(rx, rt, 0, k) : NaN;
  const tailPace = last > 0 ? paceBetween(rx, rt, last - k, last) : NaN;
  let j = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (v < rx[0]) {
      if (rx[0] - v <= edge && headPace > 0) tr[i] = rt[0] - (rx[0] - v) / headPace;
      continue;
    }
    if (v >= rx[last]) {
      if (v === rx[last]) tr[i] = rt[last];
      else if (v - rx[last] <= edge && tailPace > 0) tr[i] = rt[last] + (v - rx[last]) / tailPace;
      continue;
    }
    while (j > 0 && rx[j] > v) j--;
    while (j < last - 1 && rx[j + 1] <= v) j++;
    // rx[j] <= v < rx[j + 1]; where the car stood, the time it left.
    while (j < last - 1 && rx[j + 1] === rx[j]) j++;
    tr[i] =
      rx[j + 1] === rx[j]
        ? rt[j + 1]
        : rt[j] + ((rt[j + 1] - rt[j]) * (v - rx[j])) / (rx[j + 1] - rx[j]);
  }
  return tr;
}
