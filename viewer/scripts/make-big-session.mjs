#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Writes a long session document by repeating the laps of a real one, for
// measuring how the page copes with an hour-long session.
//
//   node scripts/make-big-session.mjs SOURCE(.json|.gz) OUTPUT [MINUTES]
//
// The laps of SOURCE are appended in turn (renumbered, time stamps kept per
// lap) until the samples add up to MINUTES of recording at 60 per second.
import { readFileSync, writeFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

export function makeBigSession(source, minutes) {
  const target = Math.round(minutes * 60 * 60);
  const laps = [];
  let samples = 0;
  for (let k = 0; samples < target; k++) {
    const lap = source.laps[k % source.laps.length];
    if (!lap.samples.length) throw new Error('source lap without samples');
    laps.push({ ...lap, lap_number: laps.length + 1 });
    samples += lap.samples.length;
  }
  const best = Math.min(...laps.map((l) => l.lap_time_ms));
  const doc = {
    laps,
    session: { ...source.session, total_laps: laps.length, best_lap_time_ms: best },
  };
  if (source.track_outline) doc.track_outline = source.track_outline;
  return { doc, samples };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [src, out, minutes = '60'] = process.argv.slice(2);
  if (!src || !out) {
    console.error('usage: make-big-session.mjs SOURCE OUTPUT [MINUTES]');
    process.exit(2);
  }
  let buf = readFileSync(src);
  if (src.endsWith('.gz')) buf = gunzipSync(buf);
  const { doc, samples } = makeBigSession(JSON.parse(buf.toString('utf8')), Number(minutes));
  const text = JSON.stringify(doc, null, 2);
  writeFileSync(out, text);
  console.log(
    `${out}: ${doc.laps.length} laps, ${samples} samples, ${(text.length / 1e6).toFixed(1)} MB`,
  );
}
