// SPDX-License-Identifier: MIT
// The session document: header, lap times across the session, laps table,
// traces of a chosen lap against a reference, braking zones and the car's state.
import { h, cell, dataTable, headerItem } from './dom.js';
import * as f from './format.js';
import {
  LAP_KINDS,
  LAP_KIND_RULE,
  bestLapIndex,
  bestSectors,
  distanceUnit,
  fastestCompleteIndex,
  gapToTheoretical,
  initialLapIndex,
  sectorBoundarySamples,
  theoreticalBest,
  trailShare,
  wholeSectors,
} from './doc.js';
import { LapExplorer, tracesSection } from './explorer.js';
import { deadReckoningSource, gpsSource, hasGps, outlineSource } from './positions.js';
import { OverlaySelects, ReferenceSelect, chartLap, lapText, lapsOf } from './reference.js';
import { lapTimeChart } from './lap-chart.js';
import { carState, carStateTable } from './car-state.js';
import { CornerPanel } from './corner-table.js';
import { downloadCsv, fileName } from './export.js';

const speedCell = (v) =>
  cell(h('span', null, f.kmh(v), h('small', null, f.ms(v))), v, { class: 'num' });

const THEORETICAL_RULE =
  'Theoretical best: the sum of the best time of each sector, taken only from sectors driven in full, ' +
  "stated as a lap time. Sector times run from a lap's first sample to its last, one sample interval " +
  'short of the lap time, so the interval that closes the lap holding the best last sector is added: ' +
  'a lap that holds every best sector has its own lap time as the theoretical best. ' +
  "A lap's gap to it is its lap time minus the theoretical best (laps whose sectors are all driven in full).";

const KIND_ORDER = { complete: 0, out: 1, in: 2, incomplete: 3 };

export class SessionView {
  /**
   * @param {HTMLElement} container
   * @param {object} doc the session document
   * @param {{entries: object[], self: number}} library every open document, and this one's place among them
   */
  constructor(
    container,
    doc,
    library = { entries: [{ name: 'document', kind: 'session', doc }], self: 0 },
    saved = {},
  ) {
    this.doc = doc;
    // The user's choices (lap, reference, zoom), kept by the page for when this document is shown again.
    this.saved = saved;
    this.library = library;
    this.entry = library.entries[library.self];
    this.root = h('div', { class: 'view view-session' });
    container.append(this.root);
    const s = doc.session;
    this.unit = distanceUnit(s.track_length_km);
    this.laps = lapsOf(this.entry);
    this.kinds = this.laps.map((l) => l.lapKind);
    this.best = bestLapIndex(doc);
    this.fastest = fastestCompleteIndex(doc, this.kinds);
    this.sectors = bestSectors(doc.laps);
    this.theoretical = theoreticalBest(doc.laps, this.sectors);
    this.car = carState(doc.laps);
    this.chosen =
      Number.isInteger(saved.lap) && saved.lap < doc.laps.length
        ? saved.lap
        : initialLapIndex(doc, this.kinds);
    this.gps = new Map();
    this.sort = { col: null, dir: 1 };

    this.root.append(this.header());
    if (doc.laps.length === 0) {
      this.root.append(
        this.lapsSection(),
        h('p', { class: 'empty' }, 'This session has no valid lap.'),
      );
      return;
    }
    this.lapChart = lapTimeChart({
      laps: doc.laps,
      kinds: this.kinds,
      fastest: this.fastest,
      theoretical: this.theoretical,
      onPick: (i) => this.choose(i),
    });
    this.root.append(
      h('section', { class: 'lap-times' }, h('h2', null, 'Lap times'), this.lapChart.el),
      this.lapsSection(),
    );
    this.lapSelect = h('select', {
      id: 'lap-select',
      onchange: () => this.choose(Number(this.lapSelect.value)),
    });
    this.lapSelect.append(
      ...this.laps.map((l, i) => h('option', { value: String(i) }, lapText(l, i === this.fastest))),
    );
    this.reference = new ReferenceSelect(
      library,
      true,
      () => {
        this.saved.zoom = null;
        this.choose(this.chosen);
      },
      saved,
    );
    this.overlays = new OverlaySelects(library, () => this.choose(this.chosen), saved);
    const explorerEl = h('div');
    this.zonesEl = h('section', { class: 'zones' });
    const fileBase = () => `${this.entry.name}-lap${this.doc.laps[this.chosen].lap_number}`;
    this.corners = new CornerPanel({
      zoom: (a, b) => this.explorer.zoomTo(a * this.unit.perD, b * this.unit.perD),
      fileBase,
    });
    this.root.append(
      tracesSection(
        [
          h('label', null, 'Lap ', this.lapSelect),
          // What the page can do with the chosen lap of a recording it opened (a lap document).
          (this.lapActionsEl = h('span', { class: 'lap-actions' })),
          this.reference.label(),
          this.overlays.label(),
          h(
            'span',
            { class: 'legend-note' },
            h('i', { class: 'zone-swatch' }),
            'braking zone',
            h('i', { class: 'sector-swatch' }),
            'sector boundary',
          ),
        ],
        explorerEl,
      ),
      this.corners.el,
      this.zonesEl,
      carStateTable(this.car, doc.laps, this.kinds),
    );
    this.explorer = new LapExplorer(explorerEl, {
      unit: this.unit,
      fileBase,
      onZoom: (zoom) => (this.saved.zoom = zoom),
    });
    this.outline = outlineSource(doc.track_outline, this.best >= 0 ? doc.laps[this.best] : null);
    this.reckoned = new Map();
    this.choose(this.chosen);
  }

  header() {
    const s = this.doc.session;
    const item = headerItem;
    const fastest = this.fastest >= 0 ? this.doc.laps[this.fastest] : null;
    const docBest = this.best >= 0 ? this.doc.laps[this.best] : null;
    const bestDiffers = s.best_lap_time_ms !== null && (!fastest || this.best !== this.fastest);
    return h(
      'header',
      { class: 'doc-header' },
      h(
        'h1',
        { class: 'track' },
        s.track_name || 'Unnamed track',
        s.track_config ? h('span', { class: 'config' }, ` — ${s.track_config}`) : null,
      ),
      h(
        'div',
        { class: 'items' },
        item('Track', s.track_name || f.DASH, s.track_name, 'track_name'),
        item('Configuration', s.track_config ?? f.DASH, s.track_config, 'track_config'),
        item('Track length', f.km(s.track_length_km), s.track_length_km, 'track_length_km'),
        item('Car', `${s.car_name || f.DASH} (id ${s.car_id})`, s.car_name, 'car_name'),
        item('Session', s.session_type || f.DASH, s.session_type, 'session_type'),
        item('Air', f.celsius(s.air_temp_c), s.air_temp_c, 'air_temp_c'),
        item('Track surface', f.celsius(s.track_temp_c), s.track_temp_c, 'track_temp_c'),
        item(
          'Best lap',
          fastest
            ? `${f.lapTime(fastest.lap_time_ms)} (lap ${fastest.lap_number})`
            : 'no complete lap',
          fastest ? fastest.lap_time_ms : null,
          'best_complete',
          `The fastest complete lap. ${LAP_KIND_RULE}`,
        ),
        bestDiffers
          ? item(
              "Document's best",
              `${f.lapTime(s.best_lap_time_ms)}${docBest ? ` (lap ${docBest.lap_number}, ${LAP_KINDS[this.kinds[this.best]].label})` : ''}`,
              s.best_lap_time_ms,
              'best_lap_time_ms',
              `best_lap_time_ms of the document: the smallest time of any lap, whatever its kind (document value: ${s.best_lap_time_ms})`,
            )
          : null,
        this.sectors.count >= 2
          ? item(
              'Theoretical best',
              this.theoretical === null ? f.DASH : f.lapTime(this.theoretical),
              this.theoretical,
              'theoretical_best',
              THEORETICAL_RULE,
            )
          : null,
        item('Laps', String(s.total_laps), s.total_laps, 'total_laps'),
      ),
      this.library.docActions?.(this.entry),
    );
  }

  lapColumnsDef() {
    const laps = this.doc.laps;
    const fastestMs = this.fastest >= 0 ? laps[this.fastest].lap_time_ms : null;
    const gap = (i) =>
      this.kinds[i] === 'complete' && fastestMs !== null ? laps[i].lap_time_ms - fastestMs : null;
    const toTheoretical = (i) => gapToTheoretical(laps[i], this.sectors.count, this.theoretical);
    const num = (v) => (v === null ? Infinity : v);
    const cols = [
      { key: 'lap', label: 'Lap', sort: (l) => l.lap_number },
      {
        key: 'kind',
        label: 'Kind',
        sort: (l, i) => KIND_ORDER[this.kinds[i]],
        title: LAP_KIND_RULE,
      },
      { key: 'time', label: 'Time', sort: (l) => l.lap_time_ms },
      {
        key: 'gap',
        label: 'Gap',
        sort: (l, i) => num(gap(i)),
        title: 'time behind the fastest complete lap (complete laps only)',
        value: gap,
      },
    ];
    for (let i = 0; i < this.sectors.count; i++) {
      cols.push({
        key: `s${i + 1}`,
        label: `S${i + 1}`,
        sort: (l) => (l.sector_times && i < l.sector_times.length ? l.sector_times[i] : Infinity),
      });
    }
    if (this.sectors.count >= 2) {
      cols.push({
        key: 'toTheoretical',
        label: 'To theoretical',
        sort: (l, i) => num(toTheoretical(i)),
        title: THEORETICAL_RULE,
        value: toTheoretical,
      });
    }
    const sm = (k) => (l) => (typeof l.summary[k] === 'number' ? l.summary[k] : -Infinity);
    cols.push(
      { key: 'avgSpeed', label: 'Avg speed', sort: sm('avgSpeed') },
      { key: 'maxSpeed', label: 'Max speed', sort: sm('maxSpeed') },
      { key: 'maxRpm', label: 'Max RPM', sort: sm('maxRpm') },
      { key: 'maxThrottle', label: 'Max throttle', sort: sm('maxThrottle') },
      { key: 'maxBrake', label: 'Max brake', sort: sm('maxBrake') },
      { key: 'maxLatG', label: 'Max lat G', sort: sm('maxLatG') },
      { key: 'maxLongG', label: 'Max long G', sort: sm('maxLongG') },
      { key: 'fuelUsed', label: 'Fuel used', sort: sm('fuelUsed') },
      { key: 'samples', label: 'Samples', sort: (l) => l.samples.length },
      { key: 'zones', label: 'Braking zones', sort: (l) => l.braking_zones.length },
    );
    return cols;
  }

  lapsSection() {
    this.cols = this.lapColumnsDef();
    this.colByKey = Object.fromEntries(this.cols.map((c) => [c.key, c]));
    this.thead = h(
      'tr',
      null,
      this.cols.map((c) =>
        h(
          'th',
          {
            dataset: { col: c.key },
            title: c.title,
            'aria-sort': 'none',
            tabindex: '0',
            onclick: () => this.sortBy(c.key),
            onkeydown: (e) => e.key === 'Enter' && this.sortBy(c.key),
          },
          c.label,
        ),
      ),
    );
    this.tbody = h('tbody');
    this.rows = this.doc.laps.map((lap, i) => this.lapRow(lap, i));
    this.tbody.append(...this.rows);
    return h(
      'section',
      { class: 'laps' },
      h('h2', null, 'Laps'),
      h(
        'p',
        { class: 'hint' },
        h('span', { class: 'rule', title: LAP_KIND_RULE }, '★ fastest complete lap'),
        ' · ',
        h('span', { class: 'best-sector-key' }, 'best sector'),
        ' · ',
        h('span', { class: 'partial-key' }, 'sector not driven in full'),
        ' · ',
        h('span', { class: 'rule', title: LAP_KIND_RULE }, 'which laps are complete?'),
        ' · click a header to sort, a row to show that lap · ',
        h(
          'button',
          {
            type: 'button',
            class: 'link export-laps',
            onclick: () => downloadCsv(`${fileName(this.entry.name, 'laps')}.csv`, this.lapsCsv()),
          },
          'Save as CSV',
        ),
      ),
      h(
        'div',
        { class: 'table-scroll' },
        h('table', { id: 'laps-table', class: 'data' }, h('thead', null, this.thead), this.tbody),
      ),
    );
  }

  /** The laps table as CSV rows, in laps' order: times in ms, speeds in km/h, the rest as shown. */
  lapsCsv() {
    const count = this.sectors.count;
    const head = ['lap', 'kind', 'lap_time_ms', 'gap_ms'];
    for (let k = 0; k < count; k++) head.push(`s${k + 1}_ms`);
    if (count >= 2) head.push('to_theoretical_ms');
    head.push(
      'avg_speed_kmh',
      'max_speed_kmh',
      'max_rpm',
      'max_throttle_pct',
      'max_brake_pct',
      'max_lat_g',
      'max_long_g',
      'fuel_used_l',
      'samples',
      'braking_zones',
    );
    const num = (v, k = 1, digits = 3) => (f.isNum(v) ? +(v * k).toFixed(digits) : '');
    const rows = this.doc.laps.map((lap, i) => {
      const sm = lap.summary || {};
      const st = lap.sector_times || [];
      const row = [
        lap.lap_number,
        LAP_KINDS[this.kinds[i]].label,
        lap.lap_time_ms,
        this.colByKey.gap.value(i) ?? '',
      ];
      for (let k = 0; k < count; k++) row.push(st[k] ?? '');
      if (count >= 2) row.push(this.colByKey.toTheoretical.value(i) ?? '');
      row.push(
        num(sm.avgSpeed, 3.6, 2),
        num(sm.maxSpeed, 3.6, 2),
        num(sm.maxRpm, 1, 0),
        num(sm.maxThrottle, 100, 1),
        num(sm.maxBrake, 100, 1),
        num(sm.maxLatG),
        num(sm.maxLongG),
        num(sm.fuelUsed),
        lap.samples.length,
        lap.braking_zones.length,
      );
      return row;
    });
    return [head, ...rows];
  }

  lapRow(lap, i) {
    const sm = lap.summary || {};
    const whole = wholeSectors(lap, this.sectors.count);
    const isBest = i === this.fastest;
    const kind = this.kinds[i];
    const delta = (key) => {
      const col = this.colByKey[key];
      const v = col.value(i);
      return cell(v === null ? f.DASH : f.signedSeconds(v), v === null ? undefined : v, {
        class: 'num',
        dataset: { col: key },
        title: col.title,
      });
    };
    const tds = [
      cell(isBest ? `★ ${lap.lap_number}` : String(lap.lap_number), lap.lap_number, {
        class: 'num',
        dataset: { col: 'lap' },
      }),
      h(
        'td',
        {
          dataset: { col: 'kind', kind },
          title: `${LAP_KINDS[kind].label}: ${LAP_KINDS[kind].title}`,
        },
        h('span', { class: `kind kind-${kind}` }, LAP_KINDS[kind].label),
      ),
      cell(f.lapTime(lap.lap_time_ms), lap.lap_time_ms, { class: 'num', dataset: { col: 'time' } }),
      delta('gap'),
    ];
    for (let k = 0; k < this.sectors.count; k++) {
      const st = lap.sector_times || [];
      if (k >= st.length) {
        tds.push(cell(f.DASH, undefined, { class: 'num', dataset: { col: `s${k + 1}` } }));
        continue;
      }
      const cls = ['num'];
      if (!whole[k]) cls.push('partial');
      if (this.sectors.best[k] === i) cls.push('best-sector');
      tds.push(
        cell(f.shortTime(st[k]), st[k], {
          class: cls.join(' '),
          dataset: { col: `s${k + 1}` },
          title: `document value: ${st[k]}${whole[k] ? '' : ' (sector not driven in full)'}${this.sectors.best[k] === i ? ' — best' : ''}`,
        }),
      );
    }
    if (this.sectors.count >= 2) tds.push(delta('toTheoretical'));
    const speed = (v, key) => {
      const td = speedCell(v);
      td.dataset.col = key;
      return td;
    };
    tds.push(
      speed(sm.avgSpeed, 'avgSpeed'),
      speed(sm.maxSpeed, 'maxSpeed'),
      cell(f.rpm(sm.maxRpm), sm.maxRpm, { class: 'num', dataset: { col: 'maxRpm' } }),
      cell(f.pctOfFraction(sm.maxThrottle), sm.maxThrottle, {
        class: 'num',
        dataset: { col: 'maxThrottle' },
      }),
      cell(f.pctOfFraction(sm.maxBrake), sm.maxBrake, {
        class: 'num',
        dataset: { col: 'maxBrake' },
      }),
      cell(f.g(sm.maxLatG), sm.maxLatG, { class: 'num', dataset: { col: 'maxLatG' } }),
      cell(f.g(sm.maxLongG), sm.maxLongG, { class: 'num', dataset: { col: 'maxLongG' } }),
      cell(f.litres(sm.fuelUsed), sm.fuelUsed, { class: 'num', dataset: { col: 'fuelUsed' } }),
      cell(String(lap.samples.length), lap.samples.length, {
        class: 'num',
        dataset: { col: 'samples' },
      }),
      cell(String(lap.braking_zones.length), lap.braking_zones.length, {
        class: 'num',
        dataset: { col: 'zones' },
      }),
    );
    return h(
      'tr',
      {
        class: `${isBest ? 'best-lap ' : ''}lap-${kind}`,
        dataset: { index: String(i) },
        onclick: () => this.choose(i),
      },
      tds,
    );
  }

  sortBy(key) {
    if (this.sort.col === key) this.sort.dir = -this.sort.dir;
    else this.sort = { col: key, dir: 1 };
    const col = this.colByKey[key];
    const laps = this.doc.laps;
    const order = laps.map((_, i) => i);
    const keys = laps.map((l, i) => col.sort(l, i));
    order.sort((a, b) => {
      const va = keys[a];
      const vb = keys[b];
      return va < vb ? -this.sort.dir : va > vb ? this.sort.dir : a - b;
    });
    this.tbody.replaceChildren(...order.map((i) => this.rows[i]));
    for (const th of this.thead.children) {
      const on = th.dataset.col === key;
      th.setAttribute('aria-sort', on ? (this.sort.dir > 0 ? 'ascending' : 'descending') : 'none');
    }
  }

  /** Shows lap `i` against the reference chosen in the list. */
  choose(i) {
    // Another lap is shown whole; the same lap again (another reference) keeps its zoom.
    if (i !== this.saved.lap) this.saved.zoom = null;
    const zoom = this.saved.zoom;
    this.chosen = i;
    this.saved.lap = i;
    this.lapSelect.value = String(i);
    this.library.lapActions?.(this.lapActionsEl, this.entry, i);
    const lap = this.doc.laps[i];
    const main = chartLap(this.entry, i, this.unit, `Lap ${lap.lap_number}`, false);
    const against = this.reference.against(main, i, this.unit);
    const { ref, compare, delta } = against;
    // A reference from this document is marked in the table and the lap-time chart.
    const ownRef = ref && ref.doc === this.library.self ? ref.lap : -1;
    for (const tr of this.rows) {
      const k = Number(tr.dataset.index);
      tr.classList.toggle('chosen', k === i);
      tr.classList.toggle('compared', k === ownRef);
    }
    this.lapChart.mark(i, ownRef);
    const zones = lap.braking_zones.flatMap((z) => this.zoneRanges(z, main.cols));
    const sectors = sectorBoundarySamples(lap).map((idx, k) => ({
      x: main.cols.x[idx],
      label: `S${k + 2}`,
    }));
    const { sources, reason } = this.mapSources(i);
    const drawn = [`${this.library.self}:${i}`, ref ? `${ref.doc}:${ref.lap}` : null];
    this.explorer.show({
      main,
      compare,
      others: this.overlays.laps(this.unit, drawn),
      delta,
      zones,
      sectors,
      sources,
      noMap: reason,
      zoom,
      warning: this.reference.warning(against, () => this.choose(this.chosen)),
    });
    this.corners.show({ main, compare, delta, unit: this.unit });
    this.renderZones(lap, main.cols);
  }

  /**
   * The map's sources for lap `i`, the first one shown: the outline when it covers a whole lap,
   * else the lap's GPS; without either, a path worked out from the heading and speed of a
   * complete lap. `reason` says why there is no map when there is none.
   */
  mapSources(i) {
    const lap = this.doc.laps[i];
    if (!this.gps.has(i))
      this.gps.set(i, hasGps(lap.samples) ? gpsSource(lap.samples, 'session') : null);
    const gps = this.gps.get(i);
    const outline = this.outline;
    const whole = outline && outline.coverage >= 0.9;
    const sources = [];
    if (whole) sources.push(outline);
    if (gps) sources.push(gps);
    if (!whole && !gps) {
      const complete = this.kinds[i] === 'complete' ? i : this.fastest;
      if (complete >= 0) {
        if (!this.reckoned.has(complete)) {
          const what = `lap ${this.doc.laps[complete].lap_number}`;
          this.reckoned.set(
            complete,
            deadReckoningSource(this.doc.laps[complete], 'session', what),
          );
        }
        const dr = this.reckoned.get(complete);
        if (dr) sources.push(dr);
      }
    }
    if (outline && !whole) sources.push(outline);
    let reason = null;
    if (!sources.length)
      reason =
        'No map: this session has no GPS and no track outline, and no complete lap whose heading gives its path.';
    return { sources, reason };
  }

  /** x ranges covered by a zone, in the chart's distance unit and the lap's unwrapped distance. */
  zoneRanges(z, cols) {
    const a = z.startDistPct * 10000 * this.unit.perD;
    const b = z.endDistPct * 10000 * this.unit.perD;
    const lapLen = 10000 * this.unit.perD;
    const out = [];
    // The chart's distance may run below 0 or past one lap; draw the zone at every copy in view.
    const lo = cols.x[0];
    const hi = cols.x[cols.n - 1];
    for (const shift of [-lapLen, 0, lapLen]) {
      const s = a + shift;
      const e = (b >= a ? b : b + lapLen) + shift;
      if (e >= lo && s <= hi) out.push([s, e]);
    }
    return out;
  }

  renderZones(lap, cols) {
    const zones = lap.braking_zones;
    const pos = (frac) =>
      this.unit.lengthM
        ? `${f.metres(frac * this.unit.lengthM)} · ${f.pctOfFraction(frac)}`
        : f.pctOfFraction(frac);
    const speed = (v) => h('span', null, f.kmh(v), h('small', null, f.ms(v)));
    const rows = zones.map((z) => {
      const share = trailShare(z);
      const tr = h(
        'tr',
        { dataset: { zone: String(z.zoneNumber) }, title: 'Click to zoom the traces to this zone' },
        cell(String(z.zoneNumber), z.zoneNumber, { class: 'num', dataset: { col: 'zoneNumber' } }),
        cell(pos(z.startDistPct), z.startDistPct, {
          class: 'num',
          dataset: { col: 'startDistPct' },
        }),
        cell(pos(z.endDistPct), z.endDistPct, { class: 'num', dataset: { col: 'endDistPct' } }),
        cell(speed(z.entrySpeed), z.entrySpeed, { class: 'num', dataset: { col: 'entrySpeed' } }),
        cell(speed(z.minSpeed), z.minSpeed, { class: 'num', dataset: { col: 'minSpeed' } }),
        cell(speed(z.exitSpeed), z.exitSpeed, { class: 'num', dataset: { col: 'exitSpeed' } }),
        cell(f.seconds(z.duration), z.duration, { class: 'num', dataset: { col: 'duration' } }),
        cell(f.pctOfFraction(z.maxBrake), z.maxBrake, {
          class: 'num',
          dataset: { col: 'maxBrake' },
        }),
        cell(f.pct(share), z.trailBrakeDistPct, {
          class: 'num',
          dataset: { col: 'trailShare' },
          title: `trailing part of the zone's distance; document value trailBrakeDistPct: ${JSON.stringify(z.trailBrakeDistPct)}`,
        }),
        cell(f.pct(z.absActivationPct), z.absActivationPct, {
          class: 'num',
          dataset: { col: 'absActivationPct' },
        }),
        cell(
          `${f.gear(z.gearAtEntry)} → ${f.gear(z.gearAtExit)}${z.gearChanges ? ` (${z.gearChanges} change${z.gearChanges === 1 ? '' : 's'})` : ''}`,
          [z.gearAtEntry, z.gearAtExit, z.gearChanges],
          { dataset: { col: 'gears' } },
        ),
      );
      tr.addEventListener('click', () => {
        const [range] = this.zoneRanges(z, cols);
        if (!range) return;
        const margin = (range[1] - range[0]) * 1.5 + 20 * this.unit.perD;
        this.explorer.zoomTo(range[0] - margin, range[1] + margin);
        for (const r of rows) r.classList.toggle('chosen', r === tr);
      });
      return tr;
    });
    const heads = [
      '#',
      'Start',
      'End',
      'Entry speed',
      'Min speed',
      'Exit speed',
      'Duration',
      'Peak brake',
      'Trail share',
      'ABS share',
      'Gears',
    ];
    this.zonesEl.replaceChildren(
      h('h2', null, `Braking zones of lap ${lap.lap_number}`),
      zones.length
        ? dataTable('zones-table', heads, rows)
        : h('p', { class: 'empty' }, 'No braking zones in this lap.'),
    );
  }

  destroy() {
    if (this.explorer) this.explorer.destroy();
    this.root.remove();
  }
}
