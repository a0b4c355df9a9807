// SPDX-License-Identifier: MIT
// Positions for the map: GPS projected to metres, dead-reckoned x/y, and the
// session's track outline.
import { nearestOnLap, travelledMetres } from './doc.js';
import { SCALES } from './channels.js';
import { polylineLength } from './map.js';

const M_PER_DEG_LAT = 110574;
const M_PER_DEG_LON_EQ = 111320;

/** Whether any sample carries a GPS position. */
export function hasGps(samples) {
  return samples.some((s) => typeof s.lt === 'number' && typeof s.ln === 'number');
}

/** Whether any sample carries dead-reckoned x/y. */
export function hasXY(samples) {
  return samples.some((s) => typeof s.x === 'number' && typeof s.y === 'number');
}

/**
 * A projection of GPS (degrees) to metres east/north of an origin, at one scale
 * for both axes near the origin's latitude.
 */
export function gpsProjection(samples, kind) {
  const sc = SCALES[kind].lt;
  const first = samples.find((s) => typeof s.lt === 'number' && typeof s.ln === 'number');
  if (!first) return null;
  const lat0 = first.lt / sc;
  const lon0 = first.ln / sc;
  const kx = M_PER_DEG_LON_EQ * Math.cos((lat0 * Math.PI) / 180);
  // A sample of another document is read with that document's scale.
  return (s, sampleKind = kind) => {
    if (typeof s.lt !== 'number' || typeof s.ln !== 'number') return null;
    const k = SCALES[sampleKind].lt;
    return { x: (s.ln / k - lon0) * kx, y: (s.lt / k - lat0) * M_PER_DEG_LAT };
  };
}

/** The lap distance of every sample as a fraction of a lap. */
function lapFractions(samples) {
  return samples.map((s) => s.d / 10000);
}

function speedsKmh(samples) {
  return samples.map((s) => (typeof s.s === 'number' ? s.s * 3.6 : NaN));
}

/** Length of a path measured over points at least `minStep` apart, to smooth out rounded coordinates. */
export function smoothLength(xs, ys, minStep) {
  const kx = [];
  const ky = [];
  let lx = NaN;
  let ly = NaN;
  for (let i = 0; i < xs.length; i++) {
    if (!Number.isFinite(xs[i]) || !Number.isFinite(ys[i])) continue;
    if (
      !Number.isFinite(lx) ||
      Math.hypot(xs[i] - lx, ys[i] - ly) >= minStep ||
      i === xs.length - 1
    ) {
      kx.push(xs[i]);
      ky.push(ys[i]);
      lx = xs[i];
      ly = ys[i];
    }
  }
  return polylineLength(kx, ky);
}

/** Map source: the lap's GPS track, coloured by speed. */
export function gpsSource(samples, kind) {
  const proj = gpsProjection(samples, kind);
  if (!proj) return null;
  const pts = samples.map((s) => proj(s));
  return {
    id: 'gps',
    label: 'GPS',
    path: {
      xs: pts.map((p) => (p ? p.x : NaN)),
      ys: pts.map((p) => (p ? p.y : NaN)),
      speeds: speedsKmh(samples),
      dist: lapFractions(samples),
      metresPerUnit: 1,
      estimated: false,
      caption: 'GPS positions',
    },
    // Other laps, of this document or another, are projected around the same origin.
    locate: (sample, sampleKind) => proj(sample, sampleKind),
  };
}

/** Map source: the lap document's dead-reckoned x/y (0..100), coloured by speed. */
export function xySource(samples) {
  if (!hasXY(samples)) return null;
  const xs = samples.map((s) => (typeof s.x === 'number' ? s.x : NaN));
  const ys = samples.map((s) => (typeof s.y === 'number' ? s.y : NaN));
  const len = smoothLength(xs, ys, 3);
  const metres = travelledMetres(samples);
  return {
    id: 'xy',
    label: 'Dead reckoning x/y',
    path: {
      xs,
      ys,
      speeds: speedsKmh(samples),
      dist: lapFractions(samples),
      metresPerUnit: len > 0 && metres > 0 ? metres / len : null,
      estimated: true,
      caption: 'dead-reckoned positions (scale estimated from speed)',
    },
    // Each lap document scales its own path: positions of another document do not fit.
    locate: (sample, kind, foreign) =>
      !foreign && typeof sample.x === 'number' && typeof sample.y === 'number'
        ? { x: sample.x, y: sample.y }
        : null,
  };
}

/** Share of the lap (in hundredths) that outline points fall on. */
export function outlineCoverage(dist) {
  const bins = new Set();
  for (const d of dist)
    if (Number.isFinite(d)) bins.add(Math.min(99, Math.max(0, Math.floor(d * 100))));
  return bins.size / 100;
}

/**
 * Map source: the session's track outline. A sample is placed at the outline
 * point nearest to its lap distance, when one lies within half a percent of a lap.
 * `bestLap` (the lap the outline was drawn from) gives the scale.
 */
export function outlineSource(outline, bestLap) {
  if (!outline || !Array.isArray(outline.points) || outline.points.length === 0) return null;
  const pts = outline.points;
  const xs = pts.map((p) => (typeof p.x === 'number' ? p.x : NaN));
  const ys = pts.map((p) => (typeof p.y === 'number' ? p.y : NaN));
  const dist = pts.map((p) => (typeof p.distPct === 'number' ? p.distPct : NaN));
  const len = smoothLength(xs, ys, 0);
  const metres = bestLap ? travelledMetres(bestLap.samples) : 0;
  const coverage = outlineCoverage(dist);
  return {
    id: 'outline',
    label: 'Track outline',
    coverage,
    path: {
      xs,
      ys,
      dist,
      metresPerUnit: len > 0 && metres > 0 ? metres / len : null,
      estimated: true,
      caption: `track outline, ${pts.length} points${coverage < 0.9 ? `, covering ${Math.round(coverage * 100)} % of a lap` : ''} (scale estimated from speed)`,
    },
    locate: (sample) => {
      const { index, gap } = nearestOnLap(dist, sample.d / 10000, 1);
      return index >= 0 && gap <= 0.005 ? { x: xs[index], y: ys[index] } : null;
    },
  };
}

/**
 * Map source for a document without GPS: the path of one lap worked out from
 * its samples (dead reckoning: the heading `yw` and the speed, over the time
 * between samples), or null when the samples carry no heading. A sample of any
 * lap is placed at the point of this lap nearest to its lap distance.
 */
export function deadReckoningSource(lap, kind, what) {
  const samples = lap.samples;
  if (!samples.some((s) => typeof s.yw === 'number')) return null;
  const k = SCALES[kind].yw;
  const xs = new Float64Array(samples.length);
  const ys = new Float64Array(samples.length);
  const dist = new Float64Array(samples.length);
  let x = 0;
  let y = 0;
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    if (i > 0) {
      const heading = (typeof s.yw === 'number' ? s.yw : 0) / k;
      const step = ((typeof s.s === 'number' ? s.s : 0) * (s.ts - samples[i - 1].ts)) / 1000;
      x += Math.cos(heading) * step;
      y += Math.sin(heading) * step;
    }
    xs[i] = x;
    ys[i] = y;
    dist[i] = s.d / 10000;
  }
  return {
    id: 'dead-reckoning',
    label: `Dead reckoning (${what})`,
    path: {
      xs,
      ys,
      speeds: speedsKmh(samples),
      dist,
      metresPerUnit: 1,
      estimated: true,
      caption: `worked out from the heading and speed of ${what} (no GPS in this document)`,
    },
    locate: (sample) => {
      const { index, gap } = nearestOnLap(dist, sample.d / 10000, 1);
      return index >= 0 && gap <= 0.005 ? { x: xs[index], y: ys[index] } : null;
    },
  };
}
