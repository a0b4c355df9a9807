// SPDX-License-Identifier: MIT
// The sample members of the two kinds of document, with their scales and the
// units they are drawn in. This is the one place that states the scales: the
// session document (sesscan) and the lap document (runpick) write the same
// keys with different integer scales.

/**
 * The factor each kind of document multiplies a member's value by before
 * writing it as an integer (members not named are written as they are).
 */
export const SCALES = {
  session: {
    d: 10000,
    b: 10000,
    th: 10000,
    cl: 10000,
    st: 1000,
    la: 1000,
    lo: 1000,
    va: 1000,
    yr: 1000,
    yw: 1000,
    pi: 1000,
    ro: 1000,
    lt: 1e6,
    ln: 1e6,
    fu: 10,
    tt: 10,
    tw: 1000,
  },
  lap: { d: 10000, b: 1000, th: 1000, st: 100, la: 100, lo: 100, yr: 100, lt: 1e5, ln: 1e5 },
};

/** Standard gravity, as the documents' summaries use it for accelerations in g. */
export const G = 9.81;
const DEG = 180 / Math.PI;
const WHEELS = ['LF', 'RF', 'LR', 'RR'];

const num = (v) => (typeof v === 'number' ? v : null);
/** A member divided by its scale and multiplied by `k`. */
const scaled =
  (key, k = 1) =>
  (s, sc) =>
    typeof s[key] === 'number' ? (s[key] / (sc[key] ?? 1)) * k : null;
/** One bit of the flags member `fl`: 1 when raised, 0 when not. */
const flag = (bit) => (s) => (typeof s.fl === 'number' ? (s.fl >> bit) & 1 : null);
/** One wheel of a four-wheel member. */
const wheel = (key, i, k) => (s, sc) =>
  Array.isArray(s[key]) && typeof s[key][i] === 'number' ? (s[key][i] / sc[key]) * k : null;

/** The four channels of a member that holds one value per wheel (session documents only). */
function wheelChannels(member, label, unit, group, k) {
  return WHEELS.map((w, i) => ({
    id: `${member}${w}`,
    member,
    label: `${label} ${w}`,
    unit,
    group,
    value: wheel(member, i, k),
    kinds: ['session'],
  }));
}

/**
 * Every channel that can be drawn: `id`, the member it reads (`member`),
 * `label`, `unit`, `value(sample, scales)` in that unit, `group` (channels of
 * one group that are both chosen share a chart), `stepped` (whole values such
 * as gears), `kinds` (the documents that carry it).
 */
export const CHANNELS = [
  { id: 's', member: 's', label: 'Speed', unit: 'km/h', value: (s) => (num(s.s) ?? NaN) * 3.6 },
  {
    id: 'th',
    member: 'th',
    label: 'Throttle',
    unit: '%',
    group: 'pedals',
    value: scaled('th', 100),
  },
  { id: 'b', member: 'b', label: 'Brake', unit: '%', group: 'pedals', value: scaled('b', 100) },
  {
    id: 'cl',
    member: 'cl',
    label: 'Clutch',
    unit: '%',
    value: scaled('cl', 100),
    kinds: ['session'],
  },
  { id: 'g', member: 'g', label: 'Gear', unit: '', value: (s) => num(s.g), stepped: true },
  { id: 'r', member: 'r', label: 'Engine speed', unit: 'rpm', value: (s) => num(s.r) },
  { id: 'st', member: 'st', label: 'Steering', unit: '°', value: scaled('st', DEG) },
  {
    id: 'la',
    member: 'la',
    label: 'Lateral acceleration',
    unit: 'g',
    group: 'accel',
    value: scaled('la', 1 / G),
  },
  {
    id: 'lo',
    member: 'lo',
    label: 'Longitudinal acceleration',
    unit: 'g',
    group: 'accel',
    value: scaled('lo', 1 / G),
  },
  {
    id: 'va',
    member: 'va',
    label: 'Vertical acceleration',
    unit: 'g',
    value: scaled('va', 1 / G),
    kinds: ['session'],
  },
  { id: 'yr', member: 'yr', label: 'Yaw rate', unit: '°/s', value: scaled('yr', DEG) },
  {
    id: 'yw',
    member: 'yw',
    label: 'Heading (yaw)',
    unit: '°',
    value: scaled('yw', DEG),
    kinds: ['session'],
  },
  {
    id: 'pi',
    member: 'pi',
    label: 'Pitch',
    unit: '°',
    group: 'attitude',
    value: scaled('pi', DEG),
    kinds: ['session'],
  },
  {
    id: 'ro',
    member: 'ro',
    label: 'Roll',
    unit: '°',
    group: 'attitude',
    value: scaled('ro', DEG),
    kinds: ['session'],
  },
  {
    id: 'abs',
    member: 'fl',
    label: 'ABS active',
    unit: 'on = 1',
    group: 'aids',
    value: flag(0),
    stepped: true,
    kinds: ['session'],
  },
  {
    id: 'tc',
    member: 'fl',
    label: 'Traction control active',
    unit: 'on = 1',
    group: 'aids',
    value: flag(1),
    stepped: true,
    kinds: ['session'],
  },
  {
    id: 'drs',
    member: 'fl',
    label: 'DRS open',
    unit: 'on = 1',
    value: flag(2),
    stepped: true,
    kinds: ['session'],
  },
  { id: 'fu', member: 'fu', label: 'Fuel', unit: 'L', value: scaled('fu'), kinds: ['session'] },
  ...wheelChannels('tt', 'Tyre temperature', '°C', 'tyre-temp', 1),
  ...wheelChannels('tw', 'Tread left', '%', 'tyre-wear', 100),
];

export const CHANNEL_BY_ID = Object.fromEntries(CHANNELS.map((c) => [c.id, c]));

/** The channels drawn until the user chooses others. */
export const DEFAULT_CHANNELS = ['s', 'th', 'b', 'g', 'st'];

/** Whether a channel can be read from samples of `kind`. */
export const channelOfKind = (c, kind) => !c.kinds || c.kinds.includes(kind);

/** The channels the samples of a lap carry (their member present in some sample). */
export function channelsIn(samples, kind) {
  const present = new Set();
  const step = Math.max(1, Math.floor(samples.length / 200));
  for (let i = 0; i < samples.length; i += step) for (const k in samples[i]) present.add(k);
  return CHANNELS.filter((c) => channelOfKind(c, kind) && present.has(c.member));
}

/**
 * The values of channel `c` over the samples of a lap of `kind`, in the
 * channel's unit; empty (read as undefined) where a sample has none: an array
 * of numbers and holes keeps its numbers unboxed, which a lap of ten thousand
 * samples and dozens of channels feels.
 */
export function channelColumn(c, samples, kind) {
  const sc = SCALES[kind];
  const out = new Array(samples.length);
  for (let i = 0; i < samples.length; i++) {
    const v = c.value(samples[i], sc);
    if (v !== null && !Number.isNaN(v)) out[i] = v;
  }
  return out;
}
