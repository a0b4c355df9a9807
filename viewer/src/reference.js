// SPDX-License-Identifier: MIT
// Laps of every open document, and the choice of a reference lap among them.
import { h } from './dom.js';
import * as f from './format.js';
import { LAP_KINDS, displayDistance, lapKind, lapKinds } from './doc.js';
import { CHANNEL_BY_ID, channelColumn } from './channels.js';
import { timeDelta } from './delta.js';
import { trackDifferences } from './track-match.js';

/** What a session document says of its track, for comparing laps of two documents; null for a lap document. */
const trackOf = (entry) =>
  entry.kind === 'session'
    ? { name: entry.doc.session.track_name, config: entry.doc.session.track_config }
    : null;

// What is worked out from a document is kept beside it, keyed by the parsed
// document, never written onto the document or its entry in the list, which
// other parts of the page share.
const lapLists = new WeakMap();
const columnCache = new WeakMap();

/**
 * The laps of an open document (`{name, kind, doc}`), worked out once:
 * `{index, number, lapTimeMs, samples, lapKind}`.
 */
export function lapsOf(entry) {
  let laps = lapLists.get(entry.doc);
  if (!laps) {
    if (entry.kind === 'session') {
      const kinds = lapKinds(entry.doc);
      laps = entry.doc.laps.map((l, i) => ({
        index: i,
        number: l.lap_number,
        lapTimeMs: l.lap_time_ms,
        samples: l.samples,
        lapKind: kinds[i],
      }));
    } else {
      const d = entry.doc;
      laps = [
        {
          index: 0,
          number: d.lapNumber,
          lapTimeMs: d.lapTimeMs,
          samples: d.telemetrySamples,
          lapKind: lapKind(d.telemetrySamples, d.lapTimeMs),
        },
      ];
    }
    lapLists.set(entry.doc, laps);
  }
  return laps;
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
 * A lap ready for the traces: samples, label, and `cols`: `n`, `x` (the lap
 * distance in the chart's unit) and `column(id)`, the values of a channel of
 * `channels.js` in its unit, worked out when first asked for. `foreign` tells
 * that it comes from another document than the one shown.
 */
export function chartLap(entry, index, unit, label, foreign) {
  const lap = lapsOf(entry)[index];
  if (!columnCache.has(entry.doc)) columnCache.set(entry.doc, new Map());
  const cache = columnCache.get(entry.doc);
  const key = `${index}:${unit.perD}`;
  let cols = cache.get(key);
  if (!cols) {
    const dx = displayDistance(lap.samples);
    const x = new Array(dx.length);
    for (let i = 0; i < dx.length; i++) x[i] = dx[i] * unit.perD;
    const channels = new Map();
    cols = {
      n: x.length,
      x,
      column: (id) => {
        if (!channels.has(id))
          channels.set(id, channelColumn(CHANNEL_BY_ID[id], lap.samples, entry.kind));
        return channels.get(id);
      },
    };
    cache.set(key, cols);
  }
  return {
    label,
    kind: entry.kind,
    foreign,
    document: entry.name,
    number: lap.number,
    samples: lap.samples,
    lapTimeMs: lap.lapTimeMs,
    cols,
  };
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
    lineToLine: d.lineToLine,
    raw: d,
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
  constructor(library, auto, onChange, saved = {}) {
    this.library = library;
    this.auto = auto;
    this.saved = saved;
    this.el = h('select', {
      id: 'reference-select',
      onchange: () => {
        saved.ref = this.el.value;
        onChange();
      },
    });
    this.autoOption = auto ? h('option', { value: 'auto' }, 'Fastest complete lap') : null;
    const groups = library.entries.map((entry, di) => {
      const own = di === library.self;
      // A lap document has no other lap of its own to compare with.
      if (own && entry.kind === 'lap') return null;
      return h(
        'optgroup',
        { label: own ? 'This document' : entry.name },
        // A lap of another document names it, so that the closed list says where it comes from.
        lapsOf(entry).map((lap) =>
          h(
            'option',
            { value: `${di}:${lap.index}` },
            own ? lapText(lap) : `${lapText(lap)} · ${entry.name}`,
          ),
        ),
      );
    });
    this.el.append(
      ...[this.autoOption, h('option', { value: 'none' }, 'none'), ...groups].filter(Boolean),
    );
    this.el.value = auto ? 'auto' : 'none';
    if (saved.ref && [...this.el.options].some((o) => o.value === saved.ref))
      this.el.value = saved.ref;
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
    if (!ref) return { ref, compare: null, delta: null, mismatch: [] };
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
    // A lap of another document may come from another track: then the delta means nothing,
    // and is left out unless the user asks for it.
    const self = this.library.entries[this.library.self];
    const mismatch = own
      ? []
      : trackDifferences(
          { kind: main.kind, samples: main.samples, track: trackOf(self) },
          { kind: compare.kind, samples: compare.samples, track: trackOf(entry) },
        );
    const hidden = mismatch.length > 0 && this.saved.insist !== this.el.value;
    return {
      ref,
      compare,
      delta: hidden ? null : chartDelta(main, compare, unit),
      mismatch,
      hidden,
    };
  }

  /**
   * A warning that the reference seems to come from another track, with a
   * button to show the delta all the same (`redraw` draws again); null when
   * nothing differs.
   */
  warning(result, redraw) {
    if (!result.mismatch.length) return null;
    return h(
      'div',
      { class: 'track-warning', role: 'alert' },
      h('b', null, 'The reference seems to come from another track or layout: '),
      `${result.mismatch.join('; ')}. `,
      result.hidden
        ? h(
            'span',
            null,
            'The time delta is hidden. ',
            h(
              'button',
              {
                type: 'button',
                class: 'link insist',
                onclick: () => {
                  this.saved.insist = this.el.value;
                  redraw();
                },
              },
              'Show the delta anyway',
            ),
          )
        : 'The time delta is shown as asked, but compares laps of different tracks.',
    );
  }

  /** The list with its label. */
  label() {
    return h(
      'label',
      {
        title:
          'The lap the time delta is measured against, drawn dark; it can come from any open document.',
      },
      'Reference ',
      this.el,
    );
  }
}

/** How many further laps can be laid over the shown one and its reference (four laps in all). */
export const OVERLAY_SLOTS = 2;

/**
 * Lists of further laps to lay over the shown lap and its reference: each
 * offers every lap of every open document. Values: 'none' or 'DOC:LAP'; the
 * choice is kept in `saved.overlays`.
 */
export class OverlaySelects {
  constructor(library, onChange, saved = {}) {
    this.library = library;
    this.saved = saved;
    if (!Array.isArray(saved.overlays)) saved.overlays = [];
    this.selects = Array.from({ length: OVERLAY_SLOTS }, (_, k) => {
      const el = h('select', {
        class: 'overlay-select',
        dataset: { slot: String(k) },
        'aria-label': `Further lap ${k + 1}`,
        onchange: () => {
          saved.overlays[k] = el.value;
          onChange();
        },
      });
      el.append(
        h('option', { value: 'none' }, 'none'),
        ...library.entries.map((entry, di) =>
          h(
            'optgroup',
            { label: di === library.self ? 'This document' : entry.name },
            lapsOf(entry).map((lap) =>
              h(
                'option',
                { value: `${di}:${lap.index}` },
                di === library.self ? lapText(lap) : `${lapText(lap)} · ${entry.name}`,
              ),
            ),
          ),
        ),
      );
      const want = saved.overlays[k];
      el.value = want && [...el.options].some((o) => o.value === want) ? want : 'none';
      return el;
    });
  }

  /** The further laps chosen, ready for the traces (`chartLap`), leaving out any already drawn. */
  laps(unit, drawn) {
    const seen = new Set(drawn);
    const out = [];
    for (const el of this.selects) {
      if (el.value === 'none' || seen.has(el.value)) continue;
      seen.add(el.value);
      const [doc, index] = el.value.split(':').map(Number);
      const entry = this.library.entries[doc];
      const own = doc === this.library.self;
      const number = lapsOf(entry)[index].number;
      out.push(
        chartLap(
          entry,
          index,
          unit,
          own ? `Lap ${number}` : `Lap ${number} of ${entry.name}`,
          !own,
        ),
      );
    }
    return out;
  }

  label() {
    return h(
      'label',
      { title: 'Up to two more laps of any open document, drawn in their own colours' },
      'Also show ',
      ...this.selects,
    );
  }
}
