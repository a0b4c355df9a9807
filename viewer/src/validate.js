// SPDX-License-Identifier: MIT
// Checks that a recognised document holds what the page reads, before any of
// it is shown: a document that is not what it claims is refused whole, with a
// message that says what is missing, so that nothing half-read enters the list.

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

// Member checks: each says what the member must be.
const TYPES = {
  number: [isNum, 'a number'],
  numberOrNull: [(v) => v === null || isNum(v), 'a number or null'],
  string: [(v) => typeof v === 'string', 'a string'],
  stringOrNull: [(v) => v === null || typeof v === 'string', 'a string or null'],
  boolean: [(v) => typeof v === 'boolean', 'true or false'],
  array: [Array.isArray, 'an array'],
  object: [isObj, 'an object'],
};

const SESSION = {
  air_temp_c: 'numberOrNull',
  best_lap_time_ms: 'numberOrNull',
  car_id: 'number',
  car_name: 'string',
  session_type: 'string',
  total_laps: 'number',
  track_config: 'stringOrNull',
  track_id: 'number',
  track_length_km: 'numberOrNull',
  track_name: 'string',
  track_temp_c: 'numberOrNull',
};
const SESSION_LAP = {
  braking_zones: 'array',
  lap_number: 'number',
  lap_time_ms: 'number',
  samples: 'array',
  summary: 'object',
};
const LAP_DOCUMENT = {
  brakingZones: 'array',
  coordinateSystem: 'string',
  isValid: 'boolean',
  lapNumber: 'number',
  lapTimeMs: 'number',
  sampleCount: 'number',
  sampleRateHz: 'number',
  summary: 'object',
  telemetrySamples: 'array',
};
// Members every sample of either kind has, which the page reads.
const SAMPLE = { ts: 'number', d: 'number', s: 'numberOrNull' };

/** Problems with the members of `obj` against `shape` (member name to expected type), each prefixed by `where`. */
function memberProblems(obj, shape, where) {
  const missing = [];
  const wrong = [];
  for (const [key, type] of Object.entries(shape)) {
    if (!(key in obj)) missing.push(`"${key}"`);
    else if (!TYPES[type][0](obj[key])) wrong.push(`"${key}" is not ${TYPES[type][1]}`);
  }
  const out = [];
  if (missing.length) out.push(`${where} has no ${missing.join(', ')}`);
  if (wrong.length) out.push(`${where}: ${wrong.join(', ')}`);
  return out;
}

/** The first sample of `samples` that lacks what every sample has, as a problem, or null. */
function sampleProblem(samples, where) {
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    if (!isObj(s)) return `${where} sample ${i + 1} is not an object`;
    if (!isNum(s.ts) || !isNum(s.d) || !(s.s === null || isNum(s.s))) {
      const p = memberProblems(s, SAMPLE, `${where} sample ${i + 1}`);
      return p.join('; ');
    }
  }
  return null;
}

/** Problems of a session document (an empty list when it is whole). */
function sessionProblems(doc) {
  const out = isObj(doc.session)
    ? memberProblems(doc.session, SESSION, '"session"')
    : ['"session" is not an object'];
  doc.laps.forEach((lap, i) => {
    if (out.length >= 3) return;
    const where = `lap ${i + 1} of "laps"`;
    if (!isObj(lap)) {
      out.push(`${where} is not an object`);
      return;
    }
    out.push(...memberProblems(lap, SESSION_LAP, where));
    if (
      'sector_times' in lap &&
      !(Array.isArray(lap.sector_times) && lap.sector_times.every(isNum))
    )
      out.push(`${where}: "sector_times" is not an array of numbers`);
    if (Array.isArray(lap.samples)) {
      const p = sampleProblem(lap.samples, where);
      if (p) out.push(p);
    }
  });
  return out;
}

/** Problems of a lap document (an empty list when it is whole). */
function lapProblems(doc) {
  const out = memberProblems(doc, LAP_DOCUMENT, 'the document');
  if (Array.isArray(doc.telemetrySamples)) {
    const p = sampleProblem(doc.telemetrySamples, '"telemetrySamples"');
    if (p) out.push(p);
  }
  return out;
}

/**
 * Throws an Error that says what is missing when `doc`, recognised as `kind`
 * ('session' or 'lap'), lacks members the page reads; returns nothing when it
 * is whole. Only the first few problems are named.
 */
export function validateDocument(kind, doc) {
  const problems = kind === 'session' ? sessionProblems(doc) : lapProblems(doc);
  if (!problems.length) return;
  const shown = problems.slice(0, 3).join('; ');
  const more = problems.length > 3 ? `; and ${problems.length - 3} more` : '';
  const what = kind === 'session' ? 'session document' : 'lap document';
  throw new Error(`Not a valid ${what}: ${shown}${more}.`);
}
