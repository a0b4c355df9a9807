// SPDX-License-Identifier: MIT
// Whether two laps were driven on the same track and layout, from what both
// kinds of document carry: session documents name their track, lap documents
// do not, so the laps are also compared by the distance driven over a lap and
// by where their GPS positions lie.
import { unwrapDistance } from './doc.js';
import { SCALES } from './channels.js';

/** Lap lengths that differ by more than this share are taken for different tracks. */
const LENGTH_TOLERANCE = 0.05;
/** GPS areas further apart than this (metres) are taken for different tracks. */
const GPS_TOLERANCE_M = 500;

/**
 * The length of a lap estimated from its samples: the distance driven (speed
 * times the time between samples), over the share of the lap it covered.
 * Null when the lap covers too little of a lap to tell.
 */
export function estimatedLapMetres(samples) {
  const n = samples.length;
  if (n < 2) return null;
  const x = unwrapDistance(samples);
  const span = (x[n - 1] - x[0]) / 10000;
  if (!(span > 0.25)) return null;
  let metres = 0;
  for (let i = 1; i < n; i++) {
    const v = samples[i].s;
    if (typeof v === 'number') metres += (v * (samples[i].ts - samples[i - 1].ts)) / 1000;
  }
  return metres / span;
}

/** The latitude and longitude bounds (degrees) of a lap's GPS samples, or null. */
export function gpsBox(samples, kind) {
  const k = SCALES[kind].lt;
  let box = null;
  for (const s of samples) {
    if (typeof s.lt !== 'number' || typeof s.ln !== 'number') continue;
    const lat = s.lt / k;
    const lon = s.ln / k;
    if (!box) box = { minLat: lat, maxLat: lat, minLon: lon, maxLon: lon };
    else {
      if (lat < box.minLat) box.minLat = lat;
      if (lat > box.maxLat) box.maxLat = lat;
      if (lon < box.minLon) box.minLon = lon;
      if (lon > box.maxLon) box.maxLon = lon;
    }
  }
  return box;
}

/** Metres between two GPS boxes (0 when they overlap). */
function boxGapMetres(a, b) {
  const gap = (lo1, hi1, lo2, hi2) => Math.max(0, lo2 - hi1, lo1 - hi2);
  const lat = gap(a.minLat, a.maxLat, b.minLat, b.maxLat) * 110574;
  const cos = Math.cos((((a.minLat + a.maxLat) / 2) * Math.PI) / 180);
  const lon = gap(a.minLon, a.maxLon, b.minLon, b.maxLon) * 111320 * cos;
  return Math.hypot(lat, lon);
}

/**
 * Reasons (texts) to think two laps come from different tracks or layouts; an
 * empty list when nothing they both carry differs. Each side is
 * `{kind, samples, track}`, `track` being `{name, config}` of a session
 * document, or null for a lap document.
 */
export function trackDifferences(a, b) {
  const out = [];
  if (a.track && b.track && a.track.name && b.track.name) {
    if (a.track.name !== b.track.name)
      out.push(`the tracks are named "${a.track.name}" and "${b.track.name}"`);
    else if ((a.track.config ?? '') !== (b.track.config ?? ''))
      out.push(`the layouts are "${a.track.config ?? 'none'}" and "${b.track.config ?? 'none'}"`);
  }
  const la = estimatedLapMetres(a.samples);
  const lb = estimatedLapMetres(b.samples);
  if (la && lb && Math.abs(la - lb) > LENGTH_TOLERANCE * Math.max(la, lb))
    out.push(`a lap measures about ${Math.round(la)} m against ${Math.round(lb)} m`);
  const ga = gpsBox(a.samples, a.kind);
  const gb = gpsBox(b.samples, b.kind);
  if (ga && gb) {
    const gap = boxGapMetres(ga, gb);
    if (gap > GPS_TOLERANCE_M)
      out.push(`their GPS positions lie ${(gap / 1000).toFixed(1)} km apart`);
  }
  return out;
}
