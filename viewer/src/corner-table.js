// SPDX-License-Identifier: MIT
// The corner-by-corner table of the chosen lap against the reference, and the
// strip of mini-sectors coloured by time won or lost.
import { h, cell, dataTable } from './dom.js';
import * as f from './format.js';
import { compareCorners, cornerColumns, findCorners, miniSectors } from './corners.js';
import { gainColor } from './map.js';
import { downloadCsv, fileName } from './export.js';

/** Corners found once per lap: they come from the samples, which never change. */
const cornerCache = new WeakMap();
const columnCache = new WeakMap();

function columnsOf(lap) {
  let cols = columnCache.get(lap.samples);
  if (!cols) {
    cols = cornerColumns(lap.samples, lap.kind);
    columnCache.set(lap.samples, cols);
  }
  return cols;
}

function cornersOf(lap) {
  let corners = cornerCache.get(lap.samples);
  if (!corners) {
    corners = findCorners(columnsOf(lap));
    cornerCache.set(lap.samples, corners);
  }
  return corners;
}

/** A number with `digits` decimals, never "-0". */
const fixed = (v, digits) => {
  const t = v.toFixed(digits);
  return Number(t) === 0 ? (0).toFixed(digits) : t;
};

/** Mini-sectors within this many ms of the reference count as even. */
const EVEN_MS = 10;

const miniClass = (ms) =>
  ms === null ? 'none' : Math.abs(ms) < EVEN_MS ? 'even' : ms > 0 ? 'lost' : 'won';

/** The number of corners marked as the biggest losses. */
const MARKED = 3;

export class CornerPanel {
  /**
   * @param {{zoom: (from: number, to: number) => void}} opts `zoom` takes distances in units of `d`
   */
  constructor({ zoom, fileBase = () => 'corners' }) {
    this.zoom = zoom;
    this.fileBase = fileBase;
    this.el = h('section', { class: 'corners' });
    this.rows = [];
  }

  /**
   * @param {{main: object, compare: object|null, delta: object|null, unit: object}} data
   *   chart laps (`{label, kind, samples}`), the delta of `chartDelta` (its `raw` is used)
   */
  show({ main, compare, delta, unit }) {
    this.unit = unit;
    const lapCols = columnsOf(main);
    const refCols = compare ? columnsOf(compare) : null;
    const corners = cornersOf(compare || main);
    const raw = delta ? delta.raw : null;
    this.rows = compareCorners(corners, lapCols, refCols, raw);
    this.sectors = raw ? miniSectors(raw) : [];
    this.labels = { main: main.label, compare: compare ? compare.label : null };
    this.render();
  }

  distance(dUnits) {
    if (dUnits === null || dUnits === undefined) return f.DASH;
    const v = dUnits * this.unit.perD;
    return this.unit.lengthM ? `${fixed(v, 0)} m` : `${fixed(v, 1)} %`;
  }

  render() {
    const rows = this.rows;
    const losses = rows
      .filter((r) => r.time !== null && r.time > 0)
      .sort((a, b) => b.time - a.time)
      .slice(0, MARKED)
      .map((r) => r.number);
    const withRef = this.labels.compare !== null;
    const diff = (a, b, fmt) =>
      a === null || b === null || Number.isNaN(a - b) ? null : fmt(a - b);
    const metres = (v) => {
      const t = this.distance(v);
      return v > 0 && !/^0(\.0+)? /.test(t) ? `+${t}` : t;
    };
    const kmh = (v) => {
      const t = fixed(v * 3.6, 1);
      return `${Number(t) > 0 ? '+' : ''}${t} km/h`;
    };
    const body = rows.map((r) => {
      const l = r.lap;
      const c = r.ref;
      const marked = losses.includes(r.number);
      // A value of this lap, and beside it its difference to the reference's.
      const withDiff = (col, text, raw, d, title) => [
        cell(text, raw, { class: 'num', dataset: { col } }),
        withRef &&
          cell(d ?? f.DASH, undefined, {
            class: 'num diff',
            dataset: { col: `${col}Diff` },
            title,
          }),
      ];
      const tds = [
        cell(marked ? `▲ ${r.number}` : String(r.number), r.number, {
          class: 'num',
          dataset: { col: 'corner' },
        }),
        cell(this.distance(r.apex), r.apex, { class: 'num', dataset: { col: 'apex' } }),
        ...withDiff(
          'brakeAt',
          this.distance(l.brakeAt),
          l.brakeAt,
          withRef && diff(l.brakeAt, c.brakeAt, metres),
          'brake point against the reference (+ = later)',
        ),
        ...withDiff(
          'minSpeed',
          f.kmh(l.minSpeed),
          l.minSpeed,
          withRef && diff(l.minSpeed, c.minSpeed, kmh),
        ),
        ...withDiff(
          'exitSpeed',
          f.kmh(l.exitSpeed),
          l.exitSpeed,
          withRef && diff(l.exitSpeed, c.exitSpeed, kmh),
        ),
      ].filter(Boolean);
      tds.push(
        cell(withRef ? `${f.gear(l.gear)} / ${f.gear(c.gear)}` : f.gear(l.gear), undefined, {
          class: 'num',
          dataset: { col: 'gear' },
          title: withRef ? 'gear at the apex: this lap / the reference' : 'gear at the apex',
        }),
      );
      if (withRef)
        tds.push(
          cell(f.signedSeconds(r.time), r.time === null ? undefined : r.time, {
            class: `num time ${r.time > 0 ? 'slower' : 'faster'}`,
            dataset: { col: 'time' },
            title:
              'time lost (+) or won (-) from the end of the straight before to the top of the one after',
          }),
        );
      const tr = h(
        'tr',
        {
          class: marked ? 'loss-top' : null,
          dataset: { corner: String(r.number) },
          title: 'Click to zoom the traces and the map onto this corner',
        },
        tds,
      );
      tr.addEventListener('click', () => {
        const margin = Math.max(50, (r.end - r.start) * 0.15);
        this.zoom(r.start - margin, r.end + margin);
        for (const row of body) row.classList.toggle('chosen', row === tr);
      });
      return tr;
    });
    const heads = [
      ['corner', '#'],
      ['apex', 'Apex'],
      ['brakeAt', 'Brake point'],
      withRef && ['brakeAtDiff', 'Δ'],
      ['minSpeed', 'Min speed'],
      withRef && ['minSpeedDiff', 'Δ'],
      ['exitSpeed', 'Exit speed'],
      withRef && ['exitSpeedDiff', 'Δ'],
      ['gear', 'Gear at apex'],
      withRef && ['time', 'Time'],
    ].filter(Boolean);
    this.el.replaceChildren(
      h(
        'h2',
        null,
        withRef
          ? `Corners: ${this.labels.main} against ${this.labels.compare}`
          : `Corners of ${this.labels.main}`,
      ),
      this.strip(),
      h(
        'p',
        { class: 'hint' },
        `Corners found from the speed of ${withRef ? 'the reference' : 'this lap'}, in track order. `,
        withRef ? '▲ marks the biggest losses. ' : 'Choose a reference to compare. ',
        'Click a corner to zoom onto it. ',
        rows.length
          ? h(
              'button',
              {
                type: 'button',
                class: 'link export-corners',
                onclick: () =>
                  downloadCsv(`${fileName(this.fileBase(), 'corners')}.csv`, this.csvRows()),
              },
              'Save as CSV',
            )
          : null,
      ),
      rows.length
        ? dataTable(
            'corners-table',
            heads.map(([k, t]) => h('th', { dataset: { col: k } }, t)),
            body,
          )
        : h('p', { class: 'empty' }, 'No corners found in this lap.'),
    );
  }

  /** The mini-sectors as a strip of equal parts coloured by time won (green) or lost (red). */
  strip() {
    if (!this.sectors.length) return null;
    const scale = Math.max(...this.sectors.map((s) => Math.abs(s.time ?? 0)));
    return h(
      'div',
      { class: 'mini-sectors', title: 'Mini-sectors: the lap in 20 equal parts' },
      h('span', { class: 'label' }, 'Mini-sectors'),
      ...this.sectors.map((s, k) =>
        h(
          'span',
          {
            class: `mini ${miniClass(s.time)}`,
            style: `background:${gainColor(s.time, scale)}`,
            dataset: { ms: s.time === null ? '' : String(s.time), index: String(k) },
            title: `${this.distance(s.from)} – ${this.distance(s.to)}: ${f.signedSeconds(s.time)}`,
            onclick: () => this.zoom(s.from, s.to),
          },
          f.signedSeconds(s.time).replace(' s', ''),
        ),
      ),
    );
  }

  /** The table as CSV rows (header first), in the units shown. */
  csvRows() {
    const withRef = this.labels && this.labels.compare !== null;
    const head = ['corner', 'apex', 'brake_point', 'min_speed_kmh', 'exit_speed_kmh', 'gear_apex'];
    if (withRef)
      head.push(
        'ref_brake_point',
        'ref_min_speed_kmh',
        'ref_exit_speed_kmh',
        'ref_gear_apex',
        'time_ms',
      );
    const num = (v, digits) => (v === null || Number.isNaN(v) ? '' : v.toFixed(digits));
    const dist = (v) => (v === null ? '' : (v * this.unit.perD).toFixed(this.unit.lengthM ? 0 : 2));
    const side = (s) => [
      dist(s.brakeAt),
      num(s.minSpeed * 3.6, 1),
      num(s.exitSpeed * 3.6, 1),
      s.gear ?? '',
    ];
    return [
      head,
      ...this.rows.map((r) => [
        r.number,
        dist(r.apex),
        ...side(r.lap),
        ...(withRef ? [...side(r.ref), num(r.time, 0)] : []),
      ]),
    ];
  }
}
