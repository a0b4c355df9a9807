// One lap (and optionally a second one) as traces, a map and a readout of the
// values at the hovered distance.
import { h } from './dom.js';
import { TraceCharts } from './charts.js';
import { TrackMap } from './map.js';
import { SCALES, nearestIndex } from './doc.js';
import * as f from './format.js';

/** Rows of the readout for one sample, formatted from the document's values. */
export function sampleReadout(sample, kind, unit) {
  const sc = SCALES[kind];
  const dFrac = sample.d / sc.dist;
  const dist = unit.lengthM ? `${f.metres(dFrac * unit.lengthM)} · ${f.pctOfFraction(dFrac, 2)}` : f.pctOfFraction(dFrac, 2);
  return [
    ['time', 'Time in lap', f.lapTime(sample.ts)],
    ['distance', 'Lap distance', dist],
    ['speed', 'Speed', `${f.kmh(sample.s)} · ${f.ms(sample.s)}`],
    ['throttle', 'Throttle', f.pct((sample.th * 100) / sc.pedal)],
    ['brake', 'Brake', f.pct((sample.b * 100) / sc.pedal)],
    ['gear', 'Gear', f.gear(sample.g)],
    ['rpm', 'Engine', f.rpm(sample.r)],
    ['steer', 'Steering', `${f.degrees(sample.st / sc.steer)} · ${(sample.st / sc.steer).toFixed(3)} rad`],
    ['latg', 'Lateral', f.g(sample.la / sc.accel / 9.81)],
    ['longg', 'Longitudinal', f.g(sample.lo / sc.accel / 9.81)],
  ];
}

export class LapExplorer {
  /**
   * @param {HTMLElement} container
   * @param {{kind: 'session'|'lap', unit: object}} opts
   */
  constructor(container, { kind, unit }) {
    this.kind = kind;
    this.unit = unit;
    this.sourceSelect = h('select', { class: 'map-source', 'aria-label': 'Map', onchange: () => this.showSource() });
    const chartsEl = h('div', { class: 'charts' });
    const mapEl = h('div', { class: 'map-box' });
    this.readoutEl = h('div', { class: 'readout', dataset: { index: '' } });
    const zoomHint = h(
      'div',
      { class: 'hint' },
      'Drag across a trace to zoom in, double-click to see the whole lap. ',
      h('button', { type: 'button', class: 'link', onclick: () => this.charts.resetZoom() }, 'Whole lap')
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
          this.readoutEl
        )
      )
    );
    this.charts = new TraceCharts(chartsEl, { onHover: (x) => this.hover(x) });
    this.map = new TrackMap(mapEl);
    this.renderReadout(null);
  }

  /**
   * @param {{main: {label: string, samples: object[], cols: object},
   *          compare: {label: string, samples: object[], cols: object}|null,
   *          zones: Array<[number, number]>, sectors: Array<{x: number, label: string}>,
   *          sources: object[]}} data
   */
  show(data) {
    this.data = data;
    this.charts.setData({ unit: this.unit, main: data.main, compare: data.compare, zones: data.zones, sectors: data.sectors });
    const prev = this.sourceSelect.value;
    this.sourceSelect.replaceChildren(...data.sources.map((s) => h('option', { value: s.id }, s.label)));
    if (!data.sources.length) this.sourceSelect.append(h('option', { value: '' }, 'no positions in this document'));
    if (data.sources.some((s) => s.id === prev)) this.sourceSelect.value = prev;
    this.sourceSelect.disabled = data.sources.length < 2;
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
      const i = nearestIndex(lap.cols.x, x);
      // A lap that does not reach this distance shows nothing for it.
      const xs = lap.cols.x;
      const step = xs.length > 1 ? (xs[xs.length - 1] - xs[0]) / (xs.length - 1) : 0;
      if (i < 0 || x < xs[0] - 2 * step || x > xs[xs.length - 1] + 2 * step) continue;
      picks.push({ role, lap, index: i, sample: lap.samples[i] });
    }
    this.renderReadout(x, picks);
    const src = this.source();
    const markers = [];
    if (src) {
      for (const p of picks) {
        const pos = src.locate(p.sample, p.role);
        if (pos) markers.push({ x: pos.x, y: pos.y, kind: p.role });
      }
    }
    this.map.setMarkers(markers);
  }

  renderReadout(x, picks = []) {
    const el = this.readoutEl;
    el.dataset.index = '';
    el.dataset.compareIndex = '';
    if (x === null) {
      el.replaceChildren(h('p', { class: 'hint' }, 'Hover a trace to read the values at that distance.'));
      return;
    }
    const byRole = Object.fromEntries(picks.map((p) => [p.role, p]));
    if (byRole.main) el.dataset.index = String(byRole.main.index);
    if (byRole.compare) el.dataset.compareIndex = String(byRole.compare.index);
    const roles = this.data.compare ? ['main', 'compare'] : ['main'];
    const rows = roles.map((r) => (byRole[r] ? sampleReadout(byRole[r].sample, this.kind, this.unit) : null));
    const labels = sampleReadout({ d: 0, ts: 0, s: 0, th: 0, b: 0, g: 0, r: 0, st: 0, la: 0, lo: 0 }, this.kind, this.unit);
    const at = this.unit.lengthM ? `${x.toFixed(0)} m` : `${x.toFixed(2)} %`;
    el.replaceChildren(
      h('div', { class: 'readout-at' }, `At ${at}`),
      h(
        'table',
        null,
        h(
          'thead',
          null,
          h('tr', null, h('th', null, ''), ...roles.map((r) => h('th', { class: `lap-${r}` }, this.data[r].label)))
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
                h('td', { dataset: { field: key, lap: r } }, rows[j] ? rows[j][k][2] : '—')
              )
            )
          )
        )
      )
    );
  }

  destroy() {
    this.charts.destroy();
    this.map.destroy();
  }
}
