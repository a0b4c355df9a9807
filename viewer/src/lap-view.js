// SPDX-License-Identifier: MIT
// The lap document: its identity, summary, path and traces.
import { h, cell, dataTable, headerItem } from './dom.js';
import * as f from './format.js';
import { LAP_KINDS, LAP_KIND_RULE, distanceUnit } from './doc.js';
import { LapExplorer, tracesSection } from './explorer.js';
import { gpsSource, xySource } from './positions.js';
import { OverlaySelects, ReferenceSelect, chartLap, lapsOf } from './reference.js';
import { CornerPanel } from './corner-table.js';

export class LapView {
  /**
   * @param {HTMLElement} container
   * @param {object} doc the lap document
   * @param {{entries: object[], self: number}} library every open document, and this one's place among them
   */
  constructor(
    container,
    doc,
    library = { entries: [{ name: 'document', kind: 'lap', doc }], self: 0 },
    saved = {},
  ) {
    this.doc = doc;
    // The user's choices (reference, zoom), kept by the page for when this document is shown again.
    this.saved = saved;
    this.library = library;
    this.entry = library.entries[library.self];
    this.root = h('div', { class: 'view view-lap' });
    container.append(this.root);
    const samples = doc.telemetrySamples;
    this.unit = distanceUnit(null);
    this.root.append(this.header(), this.summary());
    if (samples.length === 0) {
      this.root.append(h('p', { class: 'empty' }, 'This lap has no samples.'));
      return;
    }
    const explorerEl = h('div');
    const fileBase = () => this.entry.name;
    this.corners = new CornerPanel({
      zoom: (a, b) => this.explorer.zoomTo(a * this.unit.perD, b * this.unit.perD),
      fileBase,
    });
    // Against a lap of another open document: a session, or another driver's lap.
    this.reference = new ReferenceSelect(
      library,
      false,
      () => {
        this.saved.zoom = null;
        this.draw();
      },
      saved,
    );
    this.overlays = new OverlaySelects(library, () => this.draw(), saved);
    this.root.append(
      tracesSection(
        [
          this.reference.label(),
          library.entries.length > 1 ? this.overlays.label() : null,
          library.entries.length < 2
            ? h(
                'span',
                { class: 'hint' },
                'open another session or lap document to compare against one of its laps',
              )
            : null,
        ],
        explorerEl,
      ),
      this.corners.el,
    );
    this.explorer = new LapExplorer(explorerEl, {
      unit: this.unit,
      fileBase,
      onZoom: (zoom) => (this.saved.zoom = zoom),
    });
    this.sources = [];
    // GPS first when the document has it, else the dead-reckoned x/y.
    if (doc.coordinateSystem === 'gps') {
      const gps = gpsSource(samples, 'lap');
      if (gps) this.sources.push(gps);
    }
    const xy = xySource(samples);
    if (xy) this.sources.push(xy);
    this.draw();
  }

  draw() {
    const main = chartLap(this.entry, 0, this.unit, `Lap ${this.doc.lapNumber}`, false);
    const zoom = this.saved.zoom;
    const against = this.reference.against(main, 0, this.unit);
    const ref = against.ref;
    this.explorer.show({
      main,
      compare: against.compare,
      others: this.overlays.laps(this.unit, [
        `${this.library.self}:0`,
        ref ? `${ref.doc}:${ref.lap}` : null,
      ]),
      delta: against.delta,
      zones: [],
      sectors: [],
      sources: this.sources,
      noMap: this.sources.length
        ? null
        : 'No map: this lap document has neither GPS nor dead-reckoned positions.',
      zoom,
      warning: this.reference.warning(against, () => this.draw()),
    });
    this.corners.show({
      main,
      compare: against.compare,
      delta: against.delta,
      unit: this.unit,
    });
  }

  header() {
    const d = this.doc;
    const item = headerItem;
    const b = d.gpsBounds;
    return h(
      'header',
      { class: 'doc-header' },
      h(
        'h1',
        { class: 'track' },
        `Lap ${d.lapNumber}`,
        h('span', { class: 'config' }, ` — ${f.lapTime(d.lapTimeMs)}`),
      ),
      h(
        'div',
        { class: 'items' },
        item('Lap', String(d.lapNumber), d.lapNumber, 'lapNumber'),
        item('Lap time', f.lapTime(d.lapTimeMs), d.lapTimeMs, 'lapTimeMs'),
        item(
          'Kind',
          LAP_KINDS[lapsOf(this.entry)[0].lapKind].label,
          undefined,
          'kind',
          LAP_KIND_RULE,
        ),
        item('Samples', String(d.sampleCount), d.sampleCount, 'sampleCount'),
        item('Sample rate', `${d.sampleRateHz} Hz`, d.sampleRateHz, 'sampleRateHz'),
        item(
          'Positions',
          d.coordinateSystem === 'gps' ? 'GPS' : 'dead reckoning',
          d.coordinateSystem,
          'coordinateSystem',
        ),
        item('Valid', d.isValid ? 'yes' : 'no', d.isValid, 'isValid'),
        b
          ? item(
              'GPS bounds',
              `lat ${b.minLat?.toFixed(6)}…${b.maxLat?.toFixed(6)}, lon ${b.minLon?.toFixed(6)}…${b.maxLon?.toFixed(6)}`,
              b,
              'gpsBounds',
            )
          : null,
      ),
      this.library.docActions?.(this.entry),
    );
  }

  summary() {
    const s = this.doc.summary || {};
    const speed = (v) => h('span', null, f.kmh(v), h('small', null, f.ms(v)));
    const cols = [
      ['avgSpeed', 'Avg speed', speed(s.avgSpeed)],
      ['maxSpeed', 'Max speed', speed(s.maxSpeed)],
      ['maxRpm', 'Max RPM', f.rpm(s.maxRpm)],
      ['maxLatG', 'Max lat G', f.g(s.maxLatG)],
      ['maxLongG', 'Max long G', f.g(s.maxLongG)],
      ['throttlePct', 'On throttle', f.pct(s.throttlePct, 0)],
      ['brakePct', 'On brake', f.pct(s.brakePct, 0)],
      ['coastPct', 'Coasting', f.pct(s.coastPct, 0)],
    ];
    return h(
      'section',
      { class: 'summary' },
      h('h2', null, 'Summary'),
      dataTable(
        'summary-table',
        cols.map(([k, label]) => h('th', { dataset: { col: k } }, label)),
        h(
          'tr',
          null,
          cols.map(([k, , text]) => cell(text, s[k], { class: 'num', dataset: { col: k } })),
        ),
      ),
    );
  }

  destroy() {
    if (this.explorer) this.explorer.destroy();
    this.root.remove();
  }
}
