// SPDX-License-Identifier: MIT
// One lap (and optionally a second one) as traces, a map and a readout of the
// values at the hovered distance.
import { h } from './dom.js';
import { TraceCharts } from './charts.js';
import { TrackMap } from './map.js';
import { ChannelChooser, chosenChannels } from './channel-chooser.js';
import { lossRate } from './corners.js';
import { GgDiagram } from './gg.js';
import { saveBlob } from './downloads.js';
import { fileName, viewPicture } from './export.js';
import { nearestIndex, nearestOnLap } from './doc.js';
import { G, SCALES, channelsIn } from './channels.js';
import * as f from './format.js';

/** Rows of the readout for one sample, formatted from the document's values. */
export function sampleReadout(sample, kind, unit) {
  const sc = SCALES[kind];
  const dFrac = sample.d / sc.d;
  const dist = unit.lengthM
    ? `${f.metres(dFrac * unit.lengthM)} · ${f.pctOfFraction(dFrac, 2)}`
    : f.pctOfFraction(dFrac, 2);
  return [
    ['time', 'Time in lap', f.lapTime(sample.ts)],
    ['distance', 'Lap distance', dist],
    ['speed', 'Speed', `${f.kmh(sample.s)} · ${f.ms(sample.s)}`],
    ['throttle', 'Throttle', f.pct((sample.th * 100) / sc.th)],
    ['brake', 'Brake', f.pct((sample.b * 100) / sc.b)],
    ['gear', 'Gear', f.gear(sample.g)],
    ['rpm', 'Engine', f.rpm(sample.r)],
    [
      'steer',
      'Steering',
      `${f.degrees(sample.st / sc.st)} · ${(sample.st / sc.st).toFixed(3)} rad`,
    ],
    ['latg', 'Lateral', f.g(sample.la / sc.la / G)],
    ['longg', 'Longitudinal', f.g(sample.lo / sc.lo / G)],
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
  constructor(container, { unit, onZoom, fileBase = () => 'view' }) {
    this.unit = unit;
    this.fileBase = fileBase;
    this.warningEl = h('div', { class: 'explorer-warning' });
    this.sourceSelect = h('select', {
      class: 'map-source',
      'aria-label': 'Map',
      onchange: () => this.showSource(),
    });
    const chartsEl = h('div', { class: 'charts' });
    const mapEl = h('div', { class: 'map-box' });
    this.readoutEl = h('div', { class: 'readout', dataset: { index: '' } });
    const ggEl = h('div');
    this.carsKey = h(
      'div',
      { class: 'map-cars hint', hidden: true },
      h('i', { class: 'car-main' }),
      'this lap at the hovered distance ',
      h('i', { class: 'car-ref' }),
      'the reference at the same time into the lap',
    );
    this.chooser = new ChannelChooser(() => this.redraw());
    const zoomHint = h(
      'div',
      { class: 'hint chart-tools' },
      this.chooser.el,
      'Drag across a trace to zoom in, double-click to see the whole lap. ',
      h(
        'button',
        { type: 'button', class: 'link', onclick: () => this.charts.resetZoom() },
        'Whole lap',
      ),
      h(
        'button',
        {
          type: 'button',
          class: 'link export-png',
          title: 'the traces, the map and the g-g diagram as one picture',
          onclick: () => this.exportPicture(),
        },
        'Save the view as PNG',
      ),
    );
    container.append(
      (this.root = h(
        'div',
        { class: 'explorer' },
        h('div', { class: 'explorer-charts' }, this.warningEl, zoomHint, chartsEl),
        h(
          'div',
          { class: 'explorer-side' },
          h('div', { class: 'side-head' }, h('label', null, 'Map ', this.sourceSelect)),
          mapEl,
          this.carsKey,
          this.readoutEl,
          ggEl,
        ),
      )),
    );
    // A zoom of the traces zooms the map onto the same stretch of the lap.
    const lapFraction = (v) => v / unit.perD / 10000;
    this.charts = new TraceCharts(chartsEl, {
      onHover: (x) => this.hover(x),
      onZoom: (zoom) => {
        this.zoom = zoom;
        this.map.setFocus(zoom ? zoom.map(lapFraction) : null);
        this.showGg();
        if (onZoom) onZoom(zoom);
      },
    });
    // A click on the map zooms the traces onto the stretch of the lap around that point.
    this.map = new TrackMap(mapEl, { onPick: (fraction) => this.zoomAround(fraction) });
    this.gg = new GgDiagram(ggEl);
    this.renderReadout(null);
  }

  async exportPicture() {
    saveBlob(await viewPicture(this.root), `${fileName(this.fileBase(), 'view')}.png`);
  }

  /** The g-g diagram of the shown lap and its reference, over the stretch in view. */
  showGg() {
    if (!this.data) return;
    this.gg.show({ main: this.data.main, compare: this.data.compare, range: this.zoom });
  }

  /**
   * @param {{main: Lap, compare: Lap|null, delta: object|null,
   *          zones: Array<[number, number]>, sectors: Array<{x: number, label: string}>,
   *          sources: object[], warning?: HTMLElement|null, zoom?: [number, number]|null}} data
   *   A Lap is {label, kind ('session'|'lap': the scales of its samples), foreign (from
   *   another document than the positions), samples, cols};
   *   `delta` is {x, seconds, ms, final, offset} on the main lap's distance (chart units).
   */
  show(data) {
    this.data = data;
    this.warningEl.replaceChildren(...(data.warning ? [data.warning] : []));
    this.chooser.setAvailable(channelsIn(data.main.samples, data.main.kind));
    this.zoom = data.zoom || null;
    this.redraw();
    this.showGg();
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

  /** Draws the traces of the data shown, with the channels chosen now, keeping the zoom. */
  redraw() {
    const data = this.data;
    if (!data) return;
    const available = channelsIn(data.main.samples, data.main.kind).map((c) => c.id);
    this.charts.setData({
      zoom: this.zoom,
      unit: this.unit,
      main: data.main,
      compare: data.compare,
      others: data.others || [],
      delta: data.delta,
      zones: data.zones,
      sectors: data.sectors,
      channels: chosenChannels().filter((id) => available.includes(id)),
    });
  }

  source() {
    return this.data.sources.find((s) => s.id === this.sourceSelect.value) || null;
  }

  showSource() {
    const s = this.source();
    // The lap's line coloured by the time won or lost against the reference, when there is one.
    if (this.data.delta !== this.gainOf) {
      this.gainOf = this.data.delta;
      this.gain = this.data.delta ? lossRate(this.data.delta.raw) : null;
    }
    this.map.show({ path: s ? s.path : null, gain: this.gain, reason: this.data.noMap || null });
    this.hover(this.lastX ?? null);
  }

  zoomTo(a, b) {
    this.charts.zoomTo(a, b);
  }

  /**
   * Zooms onto a stretch of 4 % of a lap around a lap fraction, on the copy of that place
   * nearest the middle of the shown lap.
   */
  zoomAround(fraction) {
    const lap = 10000 * this.unit.perD;
    const [lo, hi] = this.charts.mainRange || [0, lap];
    let at = fraction * lap;
    while (at < lo) at += lap;
    while (at > hi) at -= lap;
    this.zoomTo(at - lap * 0.02, at + lap * 0.02);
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
    for (const role of this.roles()) {
      const lap = this.lapOf(role);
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

  /** The laps drawn: 'main', 'compare' (the reference) and 'other0', 'other1' (further laps). */
  roles() {
    const d = this.data;
    return [
      'main',
      ...(d.compare ? ['compare'] : []),
      ...(d.others || []).map((_, k) => `other${k}`),
    ];
  }

  lapOf(role) {
    return role.startsWith('other') ? this.data.others[Number(role.slice(5))] : this.data[role];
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
    const roles = this.roles();
    const rows = roles.map((r) =>
      byRole[r] ? sampleReadout(byRole[r].sample, this.lapOf(r).kind, this.unit) : null,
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
            ...roles.map((r) => h('th', { class: `lap-${r}` }, this.lapOf(r).label)),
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
