// SPDX-License-Identifier: MIT
// Number formatting for the units a driver reads. Every function takes a value
// exactly as it appears in a document (or derived from one) and returns text;
// nothing here changes the document.

export const DASH = '—';

export function isNum(v) {
  return typeof v === 'number' && Number.isFinite(v);
}

/** Milliseconds as m:ss.mmm (lap times). */
export function lapTime(ms) {
  if (!isNum(ms)) return DASH;
  const neg = ms < 0;
  let t = Math.round(Math.abs(ms));
  const min = Math.floor(t / 60000);
  t -= min * 60000;
  const sec = Math.floor(t / 1000);
  const milli = t - sec * 1000;
  return `${neg ? '-' : ''}${min}:${String(sec).padStart(2, '0')}.${String(milli).padStart(3, '0')}`;
}

/** Milliseconds as s.mmm, or m:ss.mmm from one minute on (sector times, time into lap). */
export function shortTime(ms) {
  if (!isNum(ms)) return DASH;
  if (Math.abs(ms) >= 60000) return lapTime(ms);
  const neg = ms < 0;
  const t = Math.round(Math.abs(ms));
  const sec = Math.floor(t / 1000);
  return `${neg ? '-' : ''}${sec}.${String(t - sec * 1000).padStart(3, '0')}`;
}

/** Milliseconds as signed seconds: +1.234 s, -0.250 s, 0.000 s. */
export function signedSeconds(ms) {
  if (!isNum(ms)) return DASH;
  const v = Math.round(ms);
  const sign = v > 0 ? '+' : v < 0 ? '-' : '';
  return `${sign}${(Math.abs(v) / 1000).toFixed(3)} s`;
}

/** Seconds (a float) as s.mmm s. */
export function seconds(s) {
  if (!isNum(s)) return DASH;
  return `${s.toFixed(3)} s`;
}

export function kmh(ms) {
  return isNum(ms) ? `${(ms * 3.6).toFixed(1)} km/h` : DASH;
}

export function ms(v) {
  return isNum(v) ? `${v.toFixed(2)} m/s` : DASH;
}

/** A fraction (0..1) as a percentage with one decimal. */
export function pctOfFraction(f, digits = 1) {
  return isNum(f) ? `${(f * 100).toFixed(digits)} %` : DASH;
}

/** A value that already is a percentage. */
export function pct(p, digits = 1) {
  return isNum(p) ? `${p.toFixed(digits)} %` : DASH;
}

export function g(v) {
  return isNum(v) ? `${v.toFixed(2)} G` : DASH;
}

export function rpm(v) {
  return isNum(v) ? `${Math.round(v)} rpm` : DASH;
}

export function litres(v) {
  return isNum(v) ? `${v.toFixed(2)} L` : DASH;
}

export function celsius(v) {
  return isNum(v) ? `${v.toFixed(1)} °C` : DASH;
}

export function km(v) {
  return isNum(v) ? `${v.toFixed(3)} km` : DASH;
}

export function metres(v) {
  return isNum(v) ? `${Math.round(v)} m` : DASH;
}

export function degrees(rad) {
  return isNum(rad) ? `${((rad * 180) / Math.PI).toFixed(1)}°` : DASH;
}

export function gear(n) {
  if (!isNum(n)) return DASH;
  if (n === 0) return 'N';
  if (n < 0) return n === -1 ? 'R' : `R${-n}`;
  return String(n);
}

export function int(v) {
  return isNum(v) ? String(Math.round(v)) : DASH;
}
