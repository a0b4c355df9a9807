// Laps of every open document, and the choice of a reference lap among them.
import { h } from './dom.js';
import * as f from './format.js';
import { LAP_KINDS, lapColumns, lapKind, lapKinds } from './doc.js';
import { timeDelta } from './delta.js';

/**
 * The laps of an open document (`{name, kind, doc}`), worked out once:
 * `{index, number, lapTimeMs, samples, lapKind}`.
 */
export function lapsOf(entry) {
  if (!entry.laps) {
    if (entry.kind === 'session') {
      const kinds = lapKinds(entry.doc);
      entry.laps = entry.doc.laps.map((l, i) => ({
        index: i,
        number: l.lap_number,
        lapTimeMs: l.lap_time_ms,
        samples: l.samples,
        lapKind: kinds[i],
      }));
    } else {
      const d = entry.doc;
      entry.laps = [
        {
          index: 0,
          number: d.lapNumber,
          lapTimeMs: d.lapTimeMs,
          samples: d.telemetrySamples,
          lapKind: lapKind(d.telemetrySamples, d.lapTimeMs),
        },
      ];
    }
  }
  return entry.laps;
}

/** Complete laps of a document, fastest first (the earlier lap first among equal times). */
export function completeByTime(entry) {
  return lapsOf(entry)
    .filter((l) => l.lapKind === 'complete')
    .sort((a, b) => a.lapTimeMs - b.lapTimeMs || a.index - b.index);
}

/** The text of a lap in a list: number, time and kind. */
export function lapText(lap, star = false) {
  const kind = lap.lapKind === 'complete' ? '' : ` (${LAP_KINDS[lap.lapKind].label})`;
  return `Lap ${lap.number} - ${f.lapTime(lap.lapTimeMs)}${kind}${star ? ' ★' : ''}`;
}

/**
 * A lap ready for the traces: samples, columns in the chart's distance unit,
 * label. `foreign` tells that it comes from another document than the one shown.
 */
export function chartLap(entry, index, unit, label, foreign) {
  const lap = lapsOf(entry)[index];
  if (!entry.cols) entry.cols = new Map();
  const key = `${index}:${unit.perD}`;
  let cols = entry.cols.get(key);
  if (!cols) {
    cols = lapColumns(lap.samples, entry.kind, unit);
    entry.cols.set(key, cols);
  }
  return { label, kind: entry.kind, foreign, samples: lap.samples, lapTimeMs: lap.lapTimeMs, cols };
}

/**
 * A line for drawing: each value the mean of its neighbours within `half`
 * places on either side, without crossing a gap; the first and last values
 * stay as they are. Distances and time stamps are whole numbers in the
 * documents, which leaves a delta trace with a fuzz of a few milliseconds.
 */
export function smoothed(values, half) {
  const n = values.length;
  const out = values.slice();
  for (let i = 1; i < n - 1; i++) {
    if (values[i] === null) continue;
    let sum = 0;
    let count = 0;
    for (let k = i - 1; k >= Math.max(0, i - half) && values[k] !== null; k--) {
      sum += values[k];
      count++;
    }
    for (let k = i; k <= Math.min(n - 2, i + half) && values[k] !== null; k++) {
      sum += values[k];
      count++;
    }
    out[i] = sum / count;
  }
  return out;
}

/**
 * The time delta of `main` against `ref` (chart laps) in the chart's distance
 * unit: `ms` exact, for the readout; `seconds` evened out over a tenth of a
 * second, for the trace.
 */
export function chartDelta(main, ref, unit) {
  const d = timeDelta(main, ref);
  const x = Array.from(d.x, (v) => v * unit.perD);
  return {
    x,
    ms: d.delta,
    seconds: smoothed(d.delta, 3).map((v) => (v === null ? null : v / 1000)),
    final: d.final,
    offset: d.offset,
  };
}

/**
 * The reference list: "auto" (the fastest complete lap of this document, or
 * the next fastest when the chosen lap is that one), none, and every lap of
 * every open document. Values: 'auto', 'none', or 'DOC:LAP'.
 */
export class ReferenceSelect {
  /**
   * @param {{entries: object[], self: number}} library the open documents and the one shown
   * @param {boolean} auto whether to offer (and start with) the automatic choice
   * @param {() => void} onChange
   */
  constructor(library, auto, onChange) {
    this.library = library;
    this.auto = auto;
    this.el = h('select', { id: 'reference-select', onchange: onChange });
    this.autoOption = auto ? h('option', { value: 'auto' }, 'Fastest complete lap') : null;
    const groups = library.entries.map((entry, di) => {
      const own = di === library.self;
      // A lap document has no other lap of its own to compare with.
      if (own && entry.kind === 'lap') return null;
      return h(
        'optgroup',
        { label: own ? 'This document' : entry.name },
        lapsOf(entry).map((lap) => h('option', { value: `${di}:${lap.index}` }, lapText(lap))),
      );
    });
    this.el.append(
      ...[this.autoOption, h('option', { value: 'none' }, 'none'), ...groups].filter(Boolean),
    );
    this.el.value = auto ? 'auto' : 'none';
  }

  /** The reference for the chosen lap of this document: {doc, lap} or null. */
  resolve(chosen) {
    const v = this.el.value;
    if (v === 'none') return null;
    if (v === 'auto') {
      const pick = completeByTime(this.library.entries[this.library.self]).find(
        (l) => l.index !== chosen,
      );
      if (this.autoOption)
        this.autoOption.textContent = pick
          ? `Fastest complete lap (lap ${pick.number})`
          : 'Fastest complete lap (none)';
      return pick ? { doc: this.library.self, lap: pick.index } : null;
    }
    const [doc, lap] = v.split(':').map(Number);
    if (doc === this.library.self && lap === chosen) return null;
    return { doc, lap };
  }

  /**
   * The reference of the chosen lap of this document, ready for the traces:
   * `ref` ({doc, lap} or null), and the lap (`chartLap`) and its time delta
   * against `main`, the chosen lap's `chartLap` (both null without a reference).
   */
  against(main, chosen, unit) {
    const ref = this.resolve(chosen);
    if (!ref) return { ref, compare: null, delta: null };
    const entry = this.library.entries[ref.doc];
    const own = ref.doc === this.library.self;
    const number = lapsOf(entry)[ref.lap].number;
    const compare = chartLap(
      entry,
      ref.lap,
      unit,
      own ? `Lap ${number} (reference)` : `Lap ${number} of ${entry.name}`,
      !own,
    );
    return { ref, compare, delta: chartDelta(main, compare, unit) };
  }

  /** The list with its label. */
  label() {
    return h(
      'label',
      {
        title:
          'The lap the time delta is measured against and drawn dashed; it can come from any open document.',
      },
      'Reference ',
      this.el,
    );
  }
}
