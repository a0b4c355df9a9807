// SPDX-License-Identifier: MIT
// Recognising a document and reading its laps. The parsed document is never
// modified: everything derived from it lives in separate arrays.
import { validateDocument } from './validate.js';

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/**
 * Tells which document `doc` is: 'session' (sesscan), 'lap' (runpick), or
 * throws an Error whose message says why it is neither.
 */
export function detectKind(doc) {
  if (!isObj(doc))
    throw new Error('The file holds JSON, but not an object: not a session or lap document.');
  if (Array.isArray(doc.laps) && isObj(doc.session)) return 'session';
  if (Array.isArray(doc.telemetrySamples) && 'lapNumber' in doc) return 'lap';
  throw new Error(
    'Not a session document (no "laps" and "session") nor a lap document (no "telemetrySamples" and "lapNumber").',
  );
}

/** Parses the text of a file and recognises it. */
export function parseDocument(text) {
  if (text.trim() === '') throw new Error('The file is empty.');
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (e) {
    throw new Error(`The file is not valid JSON (${e.message}).`, { cause: e });
  }
  return { kind: checkDocument(doc), doc };
}

/**
 * Recognises a parsed document and checks that it is whole: returns its kind,
 * or throws an Error that says what it is not or what it lacks. Documents from
 * any source (a file, a recording read in the page) pass through here.
 */
export function checkDocument(doc) {
  const kind = detectKind(doc);
  validateDocument(kind, doc);
  return kind;
}

/**
 * The samples' `d` unwrapped across the start/finish line and placed so that
 * the middle sample lies within the lap (0..10000). Distances that do not
 * increase (a standing car) are kept as they are.
 */
export function unwrapDistance(samples) {
  const n = samples.length;
  const x = new Float64Array(n);
  let off = 0;
  let prev = null;
  for (let i = 0; i < n; i++) {
    const d = samples[i].d;
    if (prev !== null) {
      if (d - prev < -5000) off += 10000;
      else if (d - prev > 5000) off -= 10000;
    }
    prev = d;
    x[i] = d + off;
  }
  if (n > 0) {
    const shift = Math.floor(x[n >> 1] / 10000) * 10000;
    if (shift !== 0) for (let i = 0; i < n; i++) x[i] -= shift;
  }
  return x;
}

/**
 * Lap distance for drawing: `unwrapDistance`, made strictly increasing (a
 * chart needs ascending x). In units of `d` (1/10000 of a lap).
 */
export function displayDistance(samples) {
  const x = unwrapDistance(samples);
  for (let i = 1; i < x.length; i++) {
    if (!(x[i] > x[i - 1])) x[i] = x[i - 1] + 1e-6;
  }
  return x;
}

/** Distance unit of a document: metres from the session's track length, else percent. */
export function distanceUnit(trackLengthKm) {
  if (typeof trackLengthKm === 'number' && Number.isFinite(trackLengthKm) && trackLengthKm > 0) {
    return { label: 'm', perD: (trackLengthKm * 1000) / 10000, lengthM: trackLengthKm * 1000 };
  }
  return { label: '% of lap', perD: 1 / 100, lengthM: null };
}

/** Reads entry `i` of `list`, or its member `key` when one is given. */
const reader = (list, key) => (key === undefined ? (i) => list[i] : (i) => list[i][key]);

/** Index of the entry of `list` (ascending; by its member `key` when given) nearest to `v`. */
export function nearestIndex(list, v, key) {
  const at = reader(list, key);
  const n = list.length;
  if (n === 0) return -1;
  let lo = 0;
  let hi = n - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (at(mid) < v) lo = mid + 1;
    else hi = mid;
  }
  if (lo > 0 && Math.abs(at(lo - 1) - v) <= Math.abs(at(lo) - v)) return lo - 1;
  return lo;
}

/**
 * The entry of `list` (by its member `key` when given) nearest to the lap
 * distance `v` on a lap of length `lap`, across the line: `{index, gap}`, the
 * first of equally near ones; index -1 when no entry has a distance.
 */
export function nearestOnLap(list, v, lap, key) {
  const at = reader(list, key);
  let index = -1;
  let gap = Infinity;
  for (let i = 0; i < list.length; i++) {
    let diff = Math.abs(at(i) - v);
    if (diff > lap / 2) diff = lap - diff;
    if (diff < gap) {
      gap = diff;
      index = i;
    }
  }
  return { index, gap };
}

/** The document's best lap: the first lap whose time equals `best_lap_time_ms`. */
export function bestLapIndex(doc) {
  const best = doc.session.best_lap_time_ms;
  if (typeof best !== 'number') return -1;
  return doc.laps.findIndex((l) => l.lap_time_ms === best);
}

/** Whether a lap distance (`d`) lies at the start/finish line: within 1 % of a lap of it. */
export const nearLine = (d) => d <= 100 || d >= 9900;

/**
 * Where a lap begins and ends, from its own samples. `endsAtLine` needs the
 * last sample at the line and a lap that was closed by the next lap: a lap
 * cut off by the end of the recording has a lap time that runs only to its
 * last sample, whereas a closed lap runs one sample interval further, to the
 * first sample of the next lap.
 */
export function lapEnds(samples, lapTimeMs) {
  const n = samples ? samples.length : 0;
  if (n === 0) return { startsAtLine: false, endsAtLine: false, cutOff: false, stopped: false };
  const first = samples[0];
  const last = samples[n - 1];
  const step = n > 1 ? (last.ts - first.ts) / (n - 1) : 1000 / 60;
  const cutOff = typeof lapTimeMs === 'number' && lapTimeMs - last.ts < step / 2;
  return {
    startsAtLine: nearLine(first.d),
    endsAtLine: nearLine(last.d) && !cutOff,
    cutOff,
    stopped: typeof last.s === 'number' && last.s < 1,
  };
}

/** The kinds of lap, with their labels and what each means. */
export const LAP_KINDS = {
  complete: { label: 'complete', title: 'starts and ends at the start/finish line' },
  out: {
    label: 'out-lap',
    title: 'does not start at the line (leaves the pit box, or the recording starts inside it)',
  },
  in: {
    label: 'in-lap',
    title: 'does not end at the line and ends standing (back in the pit box)',
  },
  incomplete: {
    label: 'incomplete',
    title: 'does not end at the line, or the recording ends inside it',
  },
};

export const LAP_KIND_RULE =
  'A lap is complete when its first and last samples lie within 1 % of a lap of the start/finish line and the ' +
  'next lap began after it. An out-lap does not start at the line; an in-lap ends away from the line with the ' +
  'car standing; an incomplete lap ends away from the line while moving, or the recording ends inside it. ' +
  'Only complete laps count for the best lap.';

/** The kind of a lap ('complete', 'out', 'in', 'incomplete'), from its own samples. */
export function lapKind(samples, lapTimeMs) {
  if (!samples || samples.length === 0) return 'incomplete';
  const e = lapEnds(samples, lapTimeMs);
  if (!e.startsAtLine) return 'out';
  if (e.endsAtLine) return 'complete';
  return e.stopped && !nearLine(samples[samples.length - 1].d) ? 'in' : 'incomplete';
}

/** Kinds of every lap of a session document. */
export function lapKinds(doc) {
  return doc.laps.map((l) => lapKind(l.samples, l.lap_time_ms));
}

/** Index of the fastest complete lap (the first among equal times), or -1. */
export function fastestCompleteIndex(doc, kinds = lapKinds(doc)) {
  let pick = -1;
  doc.laps.forEach((l, i) => {
    if (kinds[i] === 'complete' && (pick < 0 || l.lap_time_ms < doc.laps[pick].lap_time_ms))
      pick = i;
  });
  return pick;
}

/**
 * Which sector times of a lap measure a whole sector. A time ends at a passed
 * boundary except the last one, which runs to the lap's last sample; the first
 * one starts at the lap's first sample. So: the first needs a lap that starts
 * at the line, the last needs every boundary passed (`count` entries) and a
 * lap that ends at the line.
 */
export function wholeSectors(lap, count) {
  const st = lap.sector_times || [];
  const e = lapEnds(lap.samples, lap.lap_time_ms);
  return st.map((_, i) => {
    const last = i === st.length - 1;
    if (last && !(st.length === count && e.endsAtLine)) return false;
    if (i === 0 && !e.startsAtLine) return false;
    return true;
  });
}

/**
 * Per sector column, the index of the lap with the smallest whole time
 * (-1 when no lap has a whole time for it). The first lap wins a tie.
 */
export function bestSectors(laps) {
  const count = laps.reduce((m, l) => Math.max(m, (l.sector_times || []).length), 0);
  const best = new Array(count).fill(-1);
  laps.forEach((lap, li) => {
    const whole = wholeSectors(lap, count);
    (lap.sector_times || []).forEach((t, i) => {
      if (!whole[i]) return;
      if (best[i] < 0 || t < laps[best[i]].sector_times[i]) best[i] = li;
    });
  });
  return { count, best };
}

/**
 * Sample indices at which a lap passed its sector boundaries: the sector times
 * add up from the first sample's time stamp, and each sum is the time stamp of
 * the sample at which the next boundary was passed.
 */
export function sectorBoundarySamples(lap) {
  const st = lap.sector_times || [];
  const s = lap.samples;
  const out = [];
  if (!s || s.length === 0) return out;
  let t = s[0].ts;
  let j = 0;
  for (let k = 0; k < st.length - 1; k++) {
    t += st[k];
    while (j < s.length && s[j].ts < t) j++;
    if (j >= s.length) break;
    out.push(j);
  }
  return out;
}

/** Share (percent) of a braking zone's distance spent trail braking; null for a zone of no length. */
export function trailShare(zone) {
  const len = zone.endDistPct - zone.startDistPct;
  if (typeof zone.trailBrakeDistPct !== 'number' || !(len > 0)) return null;
  return (zone.trailBrakeDistPct / len) * 100;
}

/** Sum of speed x 1/60 s over the samples: the distance the dead reckoning travelled, in metres. */
export function travelledMetres(samples) {
  let m = 0;
  for (const s of samples) if (typeof s.s === 'number') m += s.s / 60;
  return m;
}

/**
 * The theoretical best, on the basis of lap times: the sum of the best sector
 * times among sectors driven in full, plus the time that closes the lap holding
 * the best last sector (sector times run from a lap's first sample to its
 * last, one sample interval short of its lap time, which runs on to the next
 * lap's first sample). A lap that holds every best sector has its own lap time
 * as the theoretical best. Null when a sector has no whole time.
 * `sectors` is `bestSectors`.
 */
export function theoreticalBest(laps, sectors) {
  if (sectors.count < 2 || sectors.best.some((i) => i < 0)) return null;
  const sum = sectors.best.reduce((acc, li, k) => acc + laps[li].sector_times[k], 0);
  const closer = laps[sectors.best[sectors.count - 1]];
  return sum + closer.lap_time_ms - closer.sector_times.reduce((a, b) => a + b, 0);
}

/**
 * A lap's gap to the theoretical best (`theoreticalBest`, on the basis of lap
 * times): its lap time minus it, for a lap whose sectors are all driven in
 * full; else null.
 */
export function gapToTheoretical(lap, count, theoretical) {
  const st = lap.sector_times || [];
  if (theoretical === null || count < 2 || st.length !== count) return null;
  if (!wholeSectors(lap, count).every(Boolean)) return null;
  return lap.lap_time_ms - theoretical;
}

/** The lap to show first: the fastest complete lap, else the document's best, else the first. */
export function initialLapIndex(doc, kinds = lapKinds(doc)) {
  let pick = fastestCompleteIndex(doc, kinds);
  if (pick < 0) pick = bestLapIndex(doc);
  if (pick < 0 && doc.laps.length > 0) pick = 0;
  return pick;
}
