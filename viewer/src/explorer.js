// One lap (and optionally a second one) as traces, a map and a readout of the
// values at the hovered distance.
import { h } from './dom.js';
import { TraceCharts } from './charts.js';
import { TrackMap } from './map.js';
import { SCALES, nearestIndex, nearestOnLap } from './doc.js';
import * as f from './format.js';

/** Rows of the readout for one sample, formatted from the document's values. */
export function sampleReadout(sample, kind, unit) {
  const sc = SCALES[kind];
  const dFrac = sample.d / sc.dist;
  const dist = unit.lengthM
    ? `${f.metres(dFrac * unit.lengthM)} · ${f.pctOfFraction(dFrac, 2)}`
    : f.pctOfFraction(dFrac, 2);
  return [
    ['time', 'Time in lap', f.lapTime(sample.ts)],
    ['distance', 'Lap distance', dist],
    ['speed', 'Speed', `${f.kmh(sample.s)} · ${f.ms(sample.s)}`],
    ['throttle', 'Throttle', f.pct((sample.th * 100) / sc.pedal)],
    ['brake', 'Brake', f.pct((sample.b * 100) / sc.pedal)],
    ['gear', 'Gear', f.gear(sample.g)],
    ['rpm', 'Engine', f.rpm(sample.r)],
    [
      'steer',
      'Steering',
      `${f.degrees(sample.st / sc.steer)} · ${(sample.st / sc.steer).toFixed(3)} rad`,
    ],
    ['latg', 'Lateral', f.g(sample.la / sc.accel / 9.81)],
    ['longg', 'Longitudinal', f.g(sample.lo / sc.accel / 9.81)],
  ];
}

/** The section of the traces: heading, the controls beside it, the explorer below. */
export function tracesSection(controls, body) {
  return h(
    'section',
    { class: 'lap-section' },
    h('div', { class: 'controls' }, h('h2', null, 'Lap traces'), ...controls),
    body,
  );
}

export class LapExplorer {
  /**
   * @param {HTMLElement} container
   * @param {{unit: object}} opts
   */
  constructor(container, { unit }) {
    this.unit = unit;
    this.sourceSelect = h('select', {
      class: 'map-source',
      'aria-label': 'Map',
      onchange: () => this.showSource(),
    });
    const chartsEl = h('div', { class: 'charts' });
    const mapEl = h('div', { class: 'map-box' });
    this.readoutEl = h('div', { class: 'readout', dataset: { index: '' } });
    this.carsKey = h(
      'div',
      { class: 'map-cars hint', hidden: true },
      h('i', { class: 'car-main' }),
      'this lap at the hovered distance ',
      h('i', { class: 'car-ref' }),
      'the reference at the same time into the lap',
    );
    const zoomHint = h(
      'div',
      { class: 'hint' },
      'Drag across a trace to zoom in, double-click to see the whole lap. ',
      h(
        'button',
        { type: 'button', class: 'link', onclick: () => this.charts.resetZoom() },
        'Whole lap',
      ),
    );
    container.append(
      h(
        'div',
        { class: 'explorer' },
        h('div', { class: 'explorer-charts' }, zoomHint, chartsEl),
        h(
          'div',
          { class: 'explorer-side' },
          h('div', { class: 'side-head' }, h('label', null, 'Map ', this.sourceSelect)),
          mapEl,
          this.carsKey,
          this.readoutEl,
        ),
      ),
    );
    this.charts = new TraceCharts(chartsEl, { onHover: (x) => this.hover(x) });
    this.map = new TrackMap(mapEl);
    this.renderReadout(null);
  }

  /**
   * @param {{main: Lap, compare: Lap|null, delta: object|null,
   *          zones: Array<[number, number]>, sectors: Array<{x: number, label: string}>,
   *          sources: object[]}} data
   *   A Lap is {label, kind ('session'|'lap': the scales of its samples), foreign (from
   *   another document than the positions), samples, cols};
   *   `delta` is {x, seconds, ms, final, offset} on the main lap's distance (chart units).
   */
  show(data) {
    this.data = data;
    this.charts.setData({
      unit: this.unit,
      main: data.main,
      compare: data.compare,
      delta: data.delta,
      zones: data.zones,
      sectors: data.sectors,
    });
    const prev = this.sourceSelect.value;
    this.sourceSelect.replaceChildren(
      ...data.sources.map((s) => h('option', { value: s.id }, s.label)),
    );
    if (!data.sources.length)
      this.sourceSelect.append(h('option', { value: '' }, 'no positions in this document'));
    if (data.sources.some((s) => s.id === prev)) this.sourceSelect.value = prev;
    this.sourceSelect.disabled = data.sources.length < 2;
    this.carsKey.hidden = !data.compare;
    this.showSource();
    this.renderReadout(null);
  }

  source() {
    return this.data.sources.find((s) => s.id === this.sourceSelect.value) || null;
  }

  showSource() {
    const s = this.source();
    this.map.setPath(s ? s.path : null);
    this.hover(this.lastX ?? null);
  }

  zoomTo(a, b) {
    this.charts.zoomTo(a, b);
  }

  /** Place of a sample on the map; a sample without positions of this kind goes where the main lap was at its lap distance. */
  place(src, sample, lap) {
    const pos = src.locate(sample, lap.kind, lap.foreign);
    if (pos) return pos;
    const main = this.data.main.samples;
    const { index, gap } = nearestOnLap(main, sample.d, 10000, 'd');
    return index >= 0 && gap <= 50 ? src.locate(main[index], this.data.main.kind, false) : null;
  }

  hover(x) {
    this.lastX = x;
    if (x === null || !this.data) {
      this.renderReadout(null);
      this.map.setMarkers([]);
      return;
    }
    const picks = [];
    for (const role of ['main', 'compare']) {
      const lap = this.data[role];
      if (!lap) continue;
      const xs = lap.cols.x;
      const n = xs.length;
      const i = nearestIndex(xs, x);
      // A lap that does not reach this distance shows nothing for it.
      const step = n > 1 ? (xs[n - 1] - xs[0]) / (n - 1) : 0;
      if (i < 0 || x < xs[0] - 2 * step || x > xs[n - 1] + 2 * step) continue;
      picks.push({ role, lap, index: i, sample: lap.samples[i] });
    }
    let delta = null;
    const dl = this.data.delta;
    if (dl) {
      const k = nearestIndex(dl.x, x);
      if (k >= 0 && dl.ms[k] !== null) delta = { index: k, ms: dl.ms[k] };
    }
    this.renderReadout(x, picks, delta);
    const src = this.source();
    const markers = [];
    const main = picks.find((p) => p.role === 'main');
    if (src && main) {
      const pos = this.place(src, main.sample, main.lap);
      if (pos) markers.push({ x: pos.x, y: pos.y, kind: 'main' });
      // The reference car where it was at the same time into the lap.
      const ref = this.data.compare;
      if (ref && ref.samples.length) {
        const t = main.sample.ts - (dl && dl.offset !== null ? dl.offset : 0);
        const j = nearestIndex(ref.samples, t, 'ts');
        const p = this.place(src, ref.samples[j], ref);
        if (p) markers.push({ x: p.x, y: p.y, kind: 'compare' });
        this.readoutEl.dataset.ghostIndex = String(j);
      }
    }
    this.map.setMarkers(markers);
  }

  renderReadout(x, picks = [], delta = null) {
    const el = this.readoutEl;
    el.dataset.index = '';
    el.dataset.compareIndex = '';
    el.dataset.ghostIndex = '';
    if (x === null) {
      el.replaceChildren(
        h('p', { class: 'hint' }, 'Hover a trace to read the values at that distance.'),
      );
      return;
    }
    const byRole = Object.fromEntries(picks.map((p) => [p.role, p]));
    if (byRole.main) el.dataset.index = String(byRole.main.index);
    if (byRole.compare) el.dataset.compareIndex = String(byRole.compare.index);
    const roles = this.data.compare ? ['main', 'compare'] : ['main'];
    const rows = roles.map((r) =>
      byRole[r] ? sampleReadout(byRole[r].sample, this.data[r].kind, this.unit) : null,
    );
    const labels = sampleReadout(
      { d: 0, ts: 0, s: 0, th: 0, b: 0, g: 0, r: 0, st: 0, la: 0, lo: 0 },
      'session',
      this.unit,
    );
    const at = this.unit.lengthM ? `${x.toFixed(0)} m` : `${x.toFixed(2)} %`;
    el.replaceChildren(
      h('div', { class: 'readout-at' }, `At ${at}`),
      this.data.delta
        ? h(
            'div',
            {
              class: 'readout-delta',
              dataset: { ms: delta ? String(delta.ms) : '' },
              title: 'time behind (+) or ahead (-) of the reference at this distance',
            },
            'Delta ',
            h(
              'b',
              { class: delta && delta.ms > 0 ? 'slower' : 'faster' },
              delta ? f.signedSeconds(delta.ms) : f.DASH,
            ),
          )
        : null,
      h(
        'table',
        null,
        h(
          'thead',
          null,
          h(
            'tr',
            null,
            h('th', null, ''),
            ...roles.map((r) => h('th', { class: `lap-${r}` }, this.data[r].label)),
          ),
        ),
        h(
          'tbody',
          null,
          labels.map(([key, label], k) =>
            h(
              'tr',
              null,
              h('th', null, label),
              ...roles.map((r, j) =>
                h('td', { dataset: { field: key, lap: r } }, rows[j] ? rows[j][k][2] : '—'),
              ),
            ),
          ),
        ),
      ),
    );
  }

  destroy() {
    this.charts.destroy();
    this.map.destroy();
  }
}
