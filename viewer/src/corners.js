// SPDX-License-Identifier: MIT
// The corners of a track, found from a lap's speed, and a lap set against a
// reference corner by corner and in mini-sectors. Distances are in units of
// `d` (1/10000 of a lap), unwrapped along the lap; speeds in m/s.
import { displayDistance, nearestIndex } from './doc.js';
import { SCALES } from './channels.js';

/** A corner slows the car by at least this much (m/s) from the straight before and after it. */
const DROP = 4;
/** Brake pressure (share of full) that marks a brake point. */
const BRAKE_ON = 0.1;
/** Throttle (share of full) that marks the exit of a corner. */
const THROTTLE_EXIT = 0.95;

/**
 * The columns of a lap in the units of this module: `x` (unwrapped, strictly
 * ascending), `speed` (m/s, NaN where the document has none), `brake`,
 * `throttle` (0..1) and `gear`.
 */
export function cornerColumns(samples, kind) {
  const sc = SCALES[kind];
  const n = samples.length;
  const speed = new Float64Array(n);
  const brake = new Float64Array(n);
  const throttle = new Float64Array(n);
  const gear = new Array(n);
  for (let i = 0; i < n; i++) {
    const s = samples[i];
    speed[i] = typeof s.s === 'number' ? s.s : NaN;
    brake[i] = s.b / sc.b;
    throttle[i] = s.th / sc.th;
    gear[i] = s.g;
  }
  return { x: displayDistance(samples), speed, brake, throttle, gear };
}

/** Speeds evened out over `half` samples on either side (NaN values left out). */
function evened(speed, half) {
  const n = speed.length;
  const out = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    let sum = 0;
    let count = 0;
    for (let k = Math.max(0, i - half); k <= Math.min(n - 1, i + half); k++)
      if (!Number.isNaN(speed[k])) {
        sum += speed[k];
        count++;
      }
    out[i] = count ? sum / count : NaN;
  }
  return out;
}

/**
 * The corners of a lap, in track order: each `{number, start, apex, exit, end}`
 * as distances. A corner is a dip of the speed by at least `DROP` on both
 * sides; `start` is where the straight before it ends (its last fastest
 * sample), `end` where the straight after it first reaches its top, `apex`
 * the middle of the slowest samples, `exit` where the throttle is first full
 * again after the apex (or `end`).
 */
export function findCorners(cols) {
  const v = evened(cols.speed, 3);
  const n = v.length;
  // Alternating speed peaks and dips, each confirmed once the speed has moved DROP away from it.
  const ext = [];
  let lookingForDip = false;
  let best = 0;
  for (let i = 1; i < n; i++) {
    if (Number.isNaN(v[i])) continue;
    if (Number.isNaN(v[best])) best = i;
    if (!lookingForDip) {
      if (v[i] >= v[best]) best = i;
      else if (v[i] < v[best] - DROP) {
        ext.push({ type: 'peak', i: best });
        lookingForDip = true;
        best = i;
      }
    } else {
      if (v[i] < v[best]) best = i;
      else if (v[i] > v[best] + DROP) {
        ext.push({ type: 'dip', i: best });
        lookingForDip = false;
        best = i;
      }
    }
  }
  if (!lookingForDip) ext.push({ type: 'peak', i: best });
  const corners = [];
  for (let k = 1; k + 1 < ext.length; k++) {
    if (ext[k].type !== 'dip' || ext[k - 1].type !== 'peak' || ext[k + 1].type !== 'peak') continue;
    const dip = ext[k].i;
    // The straight before: its last sample at the top; the straight after: its first.
    let from = ext[k - 1].i;
    while (from + 1 < dip && v[from + 1] >= v[from]) from++;
    const to = firstTop(v, dip, ext[k + 1].i);
    // The middle of the slowest samples (a run of equal speeds when the car holds it).
    let a = dip;
    let b = dip;
    while (a > from && v[a - 1] <= v[dip]) a--;
    while (b < to && v[b + 1] <= v[dip]) b++;
    const apex = (a + b) >> 1;
    let exit = apex;
    while (exit < to && !(cols.throttle[exit] >= THROTTLE_EXIT)) exit++;
    corners.push({
      number: corners.length + 1,
      start: cols.x[from],
      apex: cols.x[apex],
      exit: cols.x[exit],
      end: cols.x[to],
    });
  }
  return corners;
}

/** The first sample from `a` on at which the speed reaches its highest value up to `b`. */
function firstTop(v, a, b) {
  let top = a;
  for (let i = a; i <= b; i++) if (v[i] > v[top]) top = i;
  return top;
}

/** A column's value at distance `at`, interpolated between the samples on either side. */
export function valueAt(x, values, at) {
  const n = x.length;
  if (n === 0) return NaN;
  if (at <= x[0]) return values[0];
  if (at >= x[n - 1]) return values[n - 1];
  let lo = 0;
  let hi = n - 1;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (x[mid] <= at) lo = mid;
    else hi = mid;
  }
  const f = (at - x[lo]) / (x[hi] - x[lo]);
  return values[lo] + (values[hi] - values[lo]) * f;
}

/**
 * The time delta (ms) at each of the distances `at`, from `timeDelta`'s `x`
 * and `delta`, in one walk along the lap: interpolated between the nearest
 * values that are not null; before the first one its value, after the last one
 * its value; null when there is none at all.
 */
export function deltasAt(x, delta, at) {
  const order = at.map((_, k) => k).sort((p, q) => at[p] - at[q]);
  const out = new Array(at.length).fill(null);
  let prev = -1;
  let j = 0;
  for (const k of order) {
    const v = at[k];
    while (j < x.length && (delta[j] === null || x[j] < v)) {
      if (delta[j] !== null) prev = j;
      j++;
    }
    if (j >= x.length) out[k] = prev >= 0 ? delta[prev] : null;
    else if (prev < 0 || x[j] === x[prev]) out[k] = delta[j];
    else out[k] = delta[prev] + ((delta[j] - delta[prev]) * (v - x[prev])) / (x[j] - x[prev]);
  }
  return out;
}

/** The time delta at one distance (see `deltasAt`). */
export const deltaAt = (x, delta, at) => deltasAt(x, delta, [at])[0];

/** Where a lap first brakes (`BRAKE_ON`) between `from` and `to`, or null. */
function brakePoint(cols, from, to) {
  let i = Math.max(0, nearestIndex(cols.x, from));
  for (; i < cols.x.length && cols.x[i] <= to; i++) if (cols.brake[i] >= BRAKE_ON) return cols.x[i];
  return null;
}

/** The slowest sample of a lap between two distances: `{speed, gear}`. */
function slowest(cols, from, to) {
  let pick = -1;
  for (let i = Math.max(0, nearestIndex(cols.x, from)); i < cols.x.length && cols.x[i] <= to; i++)
    if (!Number.isNaN(cols.speed[i]) && (pick < 0 || cols.speed[i] < cols.speed[pick])) pick = i;
  return pick < 0 ? { speed: NaN, gear: null } : { speed: cols.speed[pick], gear: cols.gear[pick] };
}

/**
 * One lap set against a reference at each corner: brake point, slowest
 * speed, exit speed and gear there, for both laps, and the time won or lost
 * through the corner (the delta's change from its start to its end). `ref`
 * may be null: the lap's own values alone. `delta` is `timeDelta`'s result.
 */
export function compareCorners(corners, lap, ref, delta) {
  const ends = delta
    ? deltasAt(
        delta.x,
        delta.delta,
        corners.flatMap((c) => [c.start, c.end]),
      )
    : [];
  return corners.map((c, k) => {
    // A brake point is looked for from a little before the straight's end.
    const look = c.start - Math.max(100, (c.apex - c.start) * 0.5);
    const side = (cols) => {
      if (!cols) return null;
      const low = slowest(cols, c.start, c.end);
      return {
        brakeAt: brakePoint(cols, look, c.apex),
        minSpeed: low.speed,
        gear: low.gear,
        exitSpeed: valueAt(cols.x, cols.speed, c.exit),
      };
    };
    const [a, b] = delta ? [ends[2 * k], ends[2 * k + 1]] : [null, null];
    const time = a !== null && b !== null ? b - a : null;
    return { ...c, lap: side(lap), ref: side(ref), time };
  });
}

/**
 * The lap cut into `count` equal parts: for each, its distances `from` and
 * `to` and the time won or lost in it (ms; null without a delta there).
 */
export function miniSectors(delta, count = 20) {
  const bounds = Array.from({ length: count + 1 }, (_, k) => (k * 10000) / count);
  const at = deltasAt(delta.x, delta.delta, bounds);
  const out = [];
  for (let k = 0; k < count; k++) {
    const [a, b] = [at[k], at[k + 1]];
    out.push({ from: bounds[k], to: bounds[k + 1], time: a === null || b === null ? null : b - a });
  }
  return out;
}

/**
 * The rate at which a lap loses time against its reference along the lap, in
 * ms per 1 % of a lap (negative: gains), over stretches of `window` units of
 * `d`: `{at(fraction), scale}`, `scale` being a high value of its size (the
 * 95th percentile) for colours. Null without a delta.
 */
export function lossRate(delta, window = 100) {
  const step = 10;
  const count = 10000 / step;
  // The delta on a grid of the lap, walked once.
  const grid = Float64Array.from(
    deltasAt(
      delta.x,
      delta.delta,
      Array.from({ length: count + 1 }, (_, k) => k * step),
    ),
    (v) => (v === null ? NaN : v),
  );
  const half = Math.max(1, Math.round(window / step / 2));
  const rate = new Float64Array(count + 1).fill(NaN);
  for (let k = 0; k <= count; k++) {
    const a = grid[Math.max(0, k - half)];
    const b = grid[Math.min(count, k + half)];
    const span = (Math.min(count, k + half) - Math.max(0, k - half)) * step;
    rate[k] = ((b - a) / span) * 100;
  }
  const sizes = Array.from(rate)
    .filter(Number.isFinite)
    .map(Math.abs)
    .sort((p, q) => p - q);
  if (!sizes.length) return null;
  const scale = Math.max(sizes[Math.floor(sizes.length * 0.95)], 1);
  return {
    scale,
    at: (fraction) => {
      const f = fraction - Math.floor(fraction);
      return rate[Math.min(count, Math.max(0, Math.round((f * 10000) / step)))];
    },
  };
}
