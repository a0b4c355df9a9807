// SPDX-License-Identifier: MIT
// Traces against lap distance: speed, pedals, gear and steering, one uPlot
// chart each, with a shared cursor and a shared x zoom.
import uPlot from 'uplot';
import { h } from './dom.js';
import { signedSeconds } from './format.js';
import { CHANNELS, DEFAULT_CHANNELS } from './channels.js';
import { pixelColumns, thinLine, thinPath } from './thin.js';

/** Colours of the shown lap's channels; channels not named take the palette's in turn. */
const COLORS = {
  delta: '#444c56',
  s: '#1f6fb4',
  th: '#2a9d3a',
  b: '#d62728',
  g: '#7b4fb5',
  st: '#e07b00',
  r: '#8c564b',
  la: '#1f6fb4',
  lo: '#d62728',
  abs: '#d62728',
  tc: '#2a9d3a',
  pi: '#1f6fb4',
  ro: '#e07b00',
};
const PALETTE = ['#1f6fb4', '#d62728', '#2a9d3a', '#e07b00', '#7b4fb5', '#8c564b'];
const colorOf = (id, k) => COLORS[id] ?? PALETTE[k % PALETTE.length];
/** The colour of a lap other than the shown one ('reference' or 'overlay-K'). */
const lapColor = (style) =>
  style === 'reference'
    ? REFERENCE_COLOR
    : OVERLAY_COLORS[Number(style.split('-')[1]) % OVERLAY_COLORS.length];

/**
 * The reference lap's colour in every chart: dark, apart from every channel's colour and every
 * further lap's. Drawn solid: a dashed line of a whole lap takes three times as long to draw.
 */
export const REFERENCE_COLOR = 'rgba(17, 17, 17, 0.8)';
/** Colours of further laps laid over the shown one and its reference, one colour each. */
export const OVERLAY_COLORS = ['#17becf', '#e377c2'];

// The time delta comes first; it is drawn only when there is a reference.
const DELTA_CHART = {
  key: 'delta',
  title: 'Time delta',
  unit: 's, + = slower than the reference',
  height: 150,
  delta: true,
  // Over the whole lap symmetric about zero, so gained and lost time read alike; zoomed in, the
  // scale fits what is in view, so that a tenth of a second lost in a corner fills the chart.
  range: (u, min, max, charts) => {
    if (charts.zoomed && min !== null && max !== null) {
      const pad = Math.max((max - min) * 0.1, 0.01);
      return [min - pad, max + pad];
    }
    const m = Math.max(Math.abs(min ?? 0), Math.abs(max ?? 0), 0.1) * 1.1;
    return [-m, m];
  },
  series: [['delta', 'Delta']],
};

/** Symmetric about zero, so that left and right read alike. */
const symmetric = (least) => (u, min, max) => {
  const m = Math.max(Math.abs(min ?? 0), Math.abs(max ?? 0), least) * 1.1;
  return [-m, m];
};

/**
 * How the charts of channels look: by the chart they are drawn in (a group of
 * channels of one unit, or one channel): its key, title, height and scale.
 */
const CHART_LOOK = {
  s: { key: 'speed', height: 200 },
  pedals: { key: 'pedals', title: 'Throttle / brake', range: [-2, 102] },
  g: {
    key: 'gear',
    height: 110,
    range: (u, min, max) => [Math.min(0, min ?? 0) - 0.5, Math.max(1, max ?? 1) + 0.5],
    incrs: [1, 2, 5, 10],
    space: 14,
  },
  st: { key: 'steer', height: 150, range: symmetric(10) },
  accel: { title: 'Acceleration', range: symmetric(0.5) },
  yr: { range: symmetric(5) },
  attitude: { title: 'Pitch / roll', range: symmetric(0.5) },
  aids: { title: 'Driver aids', height: 90, range: [-0.1, 1.1], incrs: [1], space: 14 },
  drs: { height: 90, range: [-0.1, 1.1], incrs: [1], space: 14 },
  'tyre-temp': { title: 'Tyre temperature' },
  'tyre-wear': { title: 'Tread left' },
};

/**
 * The charts for the chosen channels (ids of `channels.js`), in the order of
 * the channel list: channels of one group share a chart.
 */
export function chartDefs(ids) {
  const chosen = new Set(ids);
  const defs = [];
  const byKey = new Map();
  for (const c of CHANNELS) {
    if (!chosen.has(c.id)) continue;
    const look = CHART_LOOK[c.group ?? c.id] ?? {};
    const key = look.key ?? c.group ?? c.id;
    if (!byKey.has(key)) {
      const def = {
        key,
        title: look.title ?? c.label,
        unit: c.unit,
        height: look.height ?? 140,
        stepped: !!c.stepped,
        range: look.range,
        incrs: look.incrs,
        space: look.space,
        series: [],
      };
      byKey.set(key, def);
      defs.push(def);
    }
    byKey.get(key).series.push([c.id, c.label]);
  }
  return defs;
}

let syncCounter = 0;

/** Space around each chart's plot (top, right, bottom, left) and the width of its value axis. */
const PADDING = [8, 16, 4, 0];
const Y_AXIS = 50;

/** The pixel columns (`thin.js`) of the plot of a chart `chartWidth` CSS pixels wide showing [x0, x1]. */
function pixelColumnsOf(x0, x1, chartWidth) {
  const dpr = window.devicePixelRatio || 1;
  // As the charts place their plot: in canvas pixels, to half a pixel.
  const half = (css) => Math.round(css * dpr * 2) / 2;
  return pixelColumns(
    x0,
    x1,
    half(Y_AXIS + PADDING[3]),
    half(chartWidth - Y_AXIS - PADDING[1] - PADDING[3]),
  );
}

/**
 * A column of whole values (gears, flags) with each run of equal values kept
 * at its first place and its last value: a stepped line through the values
 * left, across the gaps, is the same line, made of a hundred steps instead of
 * ten thousand.
 */
export function changesOnly(values) {
  const out = new Array(values.length).fill(null);
  let last = -1;
  for (let i = 0; i < values.length; i++) {
    const v = values[i];
    if (v === null || v === undefined) continue;
    if (last < 0 || v !== values[last]) out[i] = v;
    last = i;
  }
  if (last >= 0) out[last] = values[last];
  return out;
}

/**
 * The values of a column (`xs` ascending, `ys`) at the distances `at`
 * (ascending): interpolated between neighbours, or the value of the nearer
 * neighbour for `stepped` values (gears); null outside the column. The
 * reference is drawn on the shown lap's distances: one x for all lines keeps
 * the charts half as large as a union of both laps' distances.
 */
export function resample(xs, ys, at, stepped) {
  const out = new Array(at.length).fill(null);
  const n = xs.length;
  let j = 0;
  for (let i = 0; i < at.length; i++) {
    const v = at[i];
    if (!(v >= xs[0] && v <= xs[n - 1])) continue;
    while (j < n - 2 && xs[j + 1] <= v) j++;
    const a = ys[j];
    const b = ys[j + 1];
    const f = n > 1 ? (v - xs[j]) / (xs[j + 1] - xs[j]) : 0;
    if (stepped || a === null || a === undefined || b === null || b === undefined)
      out[i] = (f < 0.5 || b === undefined || b === null ? a : b) ?? null;
    else out[i] = a + (b - a) * f;
  }
  return out;
}

function drawZero(u) {
  const y = Math.round(u.valToPos(0, 'y', true));
  const { ctx, bbox } = u;
  ctx.save();
  ctx.strokeStyle = 'rgba(0, 0, 0, 0.45)';
  ctx.lineWidth = devicePixelRatio;
  ctx.beginPath();
  ctx.moveTo(bbox.left, y);
  ctx.lineTo(bbox.left + bbox.width, y);
  ctx.stroke();
  ctx.restore();
}

export class TraceCharts {
  /**
   * @param {HTMLElement} container
   * @param {{onHover: (x: number|null) => void}} opts
   */
  constructor(container, { onHover, onZoom = () => {} }) {
    this.container = container;
    this.onHover = onHover;
    this.onZoom = onZoom;
    this.zoomed = false;
    this.plots = [];
    this.made = new Map();
    this.chartOf = new Map();
    this.syncKey = `traces-${++syncCounter}`;
    this.lastX = undefined;
    this.zooming = false;
    // The width comes from the observer: reading it from the page while the
    // page changes would make the browser lay out the whole page first.
    // Until it has reported once, charts wait for it rather than be drawn twice.
    this.knownWidth = null;
    this.pending = null;
    this.ro = new ResizeObserver((entries) => {
      this.knownWidth = entries[entries.length - 1].contentRect.width;
      if (this.pending) {
        const data = this.pending;
        this.pending = null;
        this.setData(data);
      } else this.resize();
    });
    this.ro.observe(container);
  }

  /**
   * @param {{unit: {label: string}, main: {label: string, cols: object},
   *          compare: {label: string, cols: object}|null,
   *          delta: {x: number[], seconds: Array<number|null>, final: number|null}|null,
   *          zones: Array<[number, number]>, sectors: Array<{x: number, label: string}>}} data
   */
  setData(data) {
    if (this.knownWidth === null) {
      this.pending = data;
      return;
    }
    this.data = data;
    const { unit, main, compare, delta, zones, sectors, zoom } = data;
    const others = data.others || [];
    this.zones = zones || [];
    this.sectors = sectors || [];
    const channelDefs = chartDefs(data.channels || DEFAULT_CHANNELS);
    // The shown lap's distances and columns, with the delta beside them; the delta may hold
    // one point more than the samples, the end of the lap, where the traces have no value.
    const n = main.cols.x.length;
    const extra = delta ? delta.x.length - n : 0;
    const xs = extra > 0 ? [...main.cols.x, ...delta.x.slice(n)] : main.cols.x;
    // Columns are made when a chart needs them: a chart that already shows the same laps keeps
    // its data.
    const memo = (make) => {
      const done = new Map();
      return (id) => {
        if (!done.has(id)) done.set(id, make(id));
        return done.get(id);
      };
    };
    const stepped = new Set(
      channelDefs.filter((d) => d.stepped).flatMap((d) => d.series.map((x) => x[0])),
    );
    const own = memo((id) => {
      if (id === 'delta') return delta.seconds;
      const col = main.cols.column(id);
      const full = extra > 0 ? [...col, ...new Array(extra).fill(null)] : col;
      return stepped.has(id) ? changesOnly(full) : full;
    });
    // The other laps on the same distances; the traces span the shown lap, and a lap that
    // reaches further is cut at its ends.
    const laps = [
      {
        lap: main,
        style: 'main',
        column: own,
        line: (id) =>
          id === 'delta' ? [delta.x, delta.seconds] : [main.cols.x, main.cols.column(id)],
      },
      ...[compare, ...others].filter(Boolean).map((lap, k) => ({
        lap,
        style: lap === compare ? 'reference' : `overlay-${compare ? k - 1 : k}`,
        column: memo((id) =>
          stepped.has(id)
            ? changesOnly(resample(lap.cols.x, lap.cols.column(id), xs, true))
            : resample(lap.cols.x, lap.cols.column(id), xs, false),
        ),
        line: (id) => [lap.cols.x, lap.cols.column(id)],
      })),
    ];
    const chartWidth = this.width();
    // Over the whole lap the lines are drawn thinned to the chart's pixel columns (a lap has
    // several samples per pixel), zoomed in from every sample in view.
    const [x0, x1] = (this.mainRange = [xs[0], xs[xs.length - 1]]);
    const grid = pixelColumnsOf(x0, x1, chartWidth);
    const canThin = xs.length > grid.xs.length;
    const level = canThin && !zoom ? 'thin' : 'full';
    this.columns = grid.width;
    // What the data of a chart is made of: the same laps' columns and the same delta, thinned to
    // as many columns, give the same data.
    const sources = [main.cols, delta, grid.width, ...laps.slice(1).map((l) => l.lap.cols)];
    const defs = delta ? [DELTA_CHART, ...channelDefs] : channelDefs;
    // Laps drawn in a chart: the delta is the shown lap's alone.
    // In drawing order: the further laps, the reference, and the shown lap on top, last.
    const drawOrder = [...laps.slice(1).reverse(), laps[0]];
    const lapsIn = (def) => (def.delta ? [laps[0]] : drawOrder);
    const columnsOf = (def) => [
      xs,
      ...lapsIn(def).flatMap((l) => def.series.map(([id]) => l.column(id))),
    ];
    const thinnedOf = (def) => [
      grid.xs,
      ...lapsIn(def).flatMap((l) => def.series.map(([id]) => thinLine(...l.line(id), grid))),
    ];
    // The data of a chart at either level, made when first asked for.
    const dataOf = (def) => {
      const made = {};
      return (at) => (made[at] ??= at === 'thin' ? thinnedOf(def) : columnsOf(def));
    };
    const lapSwatch = (l) =>
      h(
        'span',
        { class: 'swatch' },
        h('i', { style: `background:${lapColor(l.style)}` }),
        l.lap.label,
      );
    // What a caption shows: a chart keeps its caption while that stays the same.
    const captionKey = (def) =>
      JSON.stringify([
        def.title,
        def.unit,
        def.series,
        def.delta
          ? [compare.label, delta.final, delta.lineToLine]
          : laps.slice(1).map((l) => [l.style, l.lap.label]),
      ]);
    const caption = (def) =>
      h(
        'div',
        { class: 'chart-caption' },
        h('span', { class: 'chart-title' }, def.title, def.unit ? ` (${def.unit})` : ''),
        ...def.series.map(([id, name], k) =>
          h('span', { class: 'swatch' }, h('i', { style: `background:${colorOf(id, k)}` }), name),
        ),
        ...(def.delta ? [] : laps.slice(1).map(lapSwatch)),
        def.delta
          ? h(
              'span',
              { class: 'delta-note' },
              `against ${compare.label}`,
              delta.final !== null
                ? h(
                    'b',
                    {
                      class: 'delta-final',
                      dataset: {
                        ms: String(delta.final),
                        kind: delta.lineToLine ? 'final' : 'end',
                      },
                      title: delta.lineToLine
                        ? 'both laps run from the line to the line: the difference of their lap times'
                        : 'the last value where both laps have a time: one of them does not run from the line to the line',
                    },
                    delta.lineToLine
                      ? ` final ${signedSeconds(delta.final)}`
                      : ` at the end ${signedSeconds(delta.final)}`,
                  )
                : null,
            )
          : null,
      );
    // The laps drawn, each named with its document; the reference is the delta's.
    const legend = h(
      'div',
      { class: 'lap-legend' },
      ...laps.map((l) =>
        h(
          'span',
          {
            class: `lap-key lap-key-${l.style}`,
            dataset: { style: l.style },
          },
          h('i', {
            style:
              l.style === 'main'
                ? 'background:linear-gradient(90deg,#1f6fb4,#2a9d3a,#d62728)'
                : `background:${lapColor(l.style)}`,
          }),
          l.lap.document ? `Lap ${l.lap.number} · ${l.lap.document}` : l.lap.label,
          h(
            'small',
            null,
            l.style === 'main'
              ? ' shown'
              : l.style === 'reference'
                ? ' reference of the delta'
                : '',
          ),
        ),
      ),
    );
    if (!defs.length) {
      this.destroyPlots();
      this.legend = legend;
      this.container.replaceChildren(
        legend,
        h('p', { class: 'hint' }, 'No channel chosen: choose channels to draw above.'),
      );
      return;
    }
    this.making = true;
    // A chart of the same make as one drawn now (the same channels, laps drawn, unit and place)
    // takes the new columns: much quicker than making it anew. Others are made, the rest go.
    const styles = laps.map((l) => l.style).join(',');
    const lastKey = defs[defs.length - 1].key;
    const kept = new Map();
    const nodes = [legend];
    const plots = [];
    this.legend = legend;
    for (const [k, def] of defs.entries()) {
      const last = def.key === lastKey;
      const makeKey = [
        def.key,
        def.series.map((x) => x[0]).join(','),
        def.delta ? 'delta' : styles,
        unit.label,
        last,
        k === 0,
      ].join('|');
      let chart = this.made.get(makeKey);
      const same = chart && chart.sources.every((v, i) => v === sources[i]);
      if (chart) {
        this.made.delete(makeKey);
        if (chart.captionKey !== captionKey(def)) {
          const cap = caption(def);
          chart.caption.replaceWith(cap);
          chart.caption = cap;
        }
        if (!same) chart.data = dataOf(def);
        if (!same || chart.level !== level) chart.plot.setData(chart.data(level));
      } else {
        const data = dataOf(def);
        chart = this.makeChart(def, k, last, lapsIn, unit, chartWidth, data(level), caption);
        chart.data = data;
      }
      chart.sources = sources;
      chart.captionKey = captionKey(def);
      chart.level = level;
      chart.canThin = canThin;
      kept.set(makeKey, chart);
      plots.push(chart.plot);
      nodes.push(chart.wrap);
    }
    for (const chart of this.made.values()) chart.plot.destroy();
    this.made = kept;
    this.plots = plots;
    this.chartOf = new Map([...kept.values()].map((c) => [c.plot, c]));
    this.container.replaceChildren(...nodes);
    this.noteValues(this.plots);
    this.making = false;
    if (zoom) this.zoomTo(zoom[0], zoom[1]);
  }

  /** Makes the chart of `def` (the `k`th, `last` with the distance axis): `{plot, wrap, caption}`. */
  makeChart(def, k, last, lapsIn, unit, chartWidth, data, caption) {
    const series = [{ label: `Distance (${unit.label})` }];
    for (const l of lapsIn(def)) {
      def.series.forEach(([id, name], j) => {
        series.push({
          label: `${name} ${l.lap.label}`,
          stroke:
            l.style === 'main' ? (def.delta ? COLORS.delta : colorOf(id, j)) : lapColor(l.style),
          // One pixel: a hairline draws several times quicker than a wider line.
          width: 1,
          spanGaps: true,
          points: { show: false },
          paths: def.stepped ? uPlot.paths.stepped({ align: 1 }) : thinPath,
        });
      });
    }
    const cap = caption(def);
    const holder = h('div', {
      class: `chart chart-${def.key}`,
      dataset: { chart: def.key, series: String(def.series.length) },
    });
    const wrap = h('div', { class: 'chart-wrap' }, cap, holder);
    const opts = {
      width: chartWidth,
      height: def.height + (last ? 50 : 0),
      legend: { show: false },
      // The same padding on every chart keeps their x positions aligned.
      padding: PADDING,
      cursor: {
        sync: { key: this.syncKey, setSeries: false },
        drag: { x: true, y: false, setScale: true },
        points: { show: false },
      },
      scales: {
        // While the charts are made they span the shown lap; later ranges (zooms) pass as asked.
        x: { time: false, range: (u, min, max) => this.xRange(u, min, max) },
        y: def.range
          ? {
              range:
                typeof def.range === 'function'
                  ? (u, min, max) => def.range(u, min, max, this)
                  : def.range,
            }
          : {},
      },
      axes: [
        // The distance axis under the last chart only.
        {
          show: last,
          label: last ? `Lap distance (${unit.label})` : undefined,
          size: last ? 50 : 0,
        },
        // Only the keys a chart sets: an undefined key would replace uPlot's default.
        Object.assign(
          { size: Y_AXIS },
          def.incrs && { incrs: def.incrs },
          def.space && { space: def.space },
        ),
      ],
      series,
      hooks: {
        drawClear: [(u) => this.drawZones(u)],
        draw: [(u) => this.drawSectors(u, k === 0), ...(def.delta ? [(u) => drawZero(u)] : [])],
        setCursor: [(u) => this.cursorMoved(u)],
        setScale: [(u, key) => this.scaleChanged(u, key)],
      },
    };
    return { plot: new uPlot(opts, data, holder), wrap, caption: cap };
  }

  /**
   * Notes on each chart the smallest and largest value the shown lap draws in it, in the
   * chart's unit, for whoever reads the page.
   */
  noteValues(plots) {
    for (const plot of plots) {
      let lo = Infinity;
      let hi = -Infinity;
      // The shown lap's series come last; its first one is noted.
      const series = Number(plot.root.parentElement.dataset.series);
      for (const v of plot.data[plot.data.length - series])
        if (v !== null && Number.isFinite(v)) {
          if (v < lo) lo = v;
          if (v > hi) hi = v;
        }
      const holder = plot.root.parentElement;
      holder.dataset.values = lo <= hi ? `${lo.toFixed(3)} ${hi.toFixed(3)}` : '';
    }
  }

  /**
   * The x range asked for: the shown lap while the charts are made, else as asked. Zoomed in,
   * chart `u` takes the data of every sample; over the whole lap, its thinned lines.
   */
  xRange(u, min, max) {
    if (this.making) {
      this.zoomed = false;
      return this.mainRange;
    }
    const [a, b] = this.mainRange;
    const span = b - a;
    this.zoomed = min > a + span * 0.001 || max < b - span * 0.001;
    // The x range is the first thing a chart works out when it draws: data set now is drawn.
    const chart = this.chartOf.get(u);
    const level = chart && chart.canThin && !this.zoomed ? 'thin' : 'full';
    if (chart && chart.level !== level) {
      chart.level = level;
      u.setData(chart.data(level), false);
    }
    return [min, max];
  }

  width() {
    return Math.max(300, Math.floor(this.knownWidth || 800));
  }

  resize() {
    const w = this.width();
    for (const p of this.plots) if (p.width !== w) p.setSize({ width: w, height: p.height });
    // Lines thinned for another width are thinned again, keeping the zoom.
    if (this.data && this.plots.length && pixelColumnsOf(0, 1, w).width !== this.columns) {
      const { min, max } = this.plots[0].scales.x;
      this.setData({ ...this.data, zoom: this.zoomed ? [min, max] : null });
    }
  }

  drawZones(u) {
    if (!this.zones.length) return;
    const { ctx, bbox } = u;
    ctx.save();
    ctx.fillStyle = 'rgba(214, 39, 40, 0.10)';
    for (const [a, b] of this.zones) {
      const x0 = u.valToPos(a, 'x', true);
      const x1 = u.valToPos(b, 'x', true);
      const left = Math.max(bbox.left, Math.min(x0, x1));
      const right = Math.min(bbox.left + bbox.width, Math.max(x0, x1));
      if (right > left) ctx.fillRect(left, bbox.top, right - left, bbox.height);
    }
    ctx.restore();
  }

  drawSectors(u, labelled) {
    if (!this.sectors.length) return;
    const { ctx, bbox } = u;
    ctx.save();
    ctx.strokeStyle = 'rgba(60, 60, 60, 0.7)';
    ctx.setLineDash([4 * devicePixelRatio, 3 * devicePixelRatio]);
    ctx.lineWidth = devicePixelRatio;
    if (labelled) {
      ctx.fillStyle = '#333';
      ctx.font = `${11 * devicePixelRatio}px sans-serif`;
    }
    for (const s of this.sectors) {
      const x = Math.round(u.valToPos(s.x, 'x', true));
      if (x < bbox.left || x > bbox.left + bbox.width) continue;
      ctx.beginPath();
      ctx.moveTo(x, bbox.top);
      ctx.lineTo(x, bbox.top + bbox.height);
      ctx.stroke();
      if (labelled)
        ctx.fillText(s.label, x + 3 * devicePixelRatio, bbox.top + 12 * devicePixelRatio);
    }
    ctx.restore();
  }

  cursorMoved(u) {
    const { idx, left } = u.cursor;
    // The distance under the cursor itself: the data drawn may be thinned.
    const x = idx === null || idx === undefined || !(left >= 0) ? null : u.posToVal(left, 'x');
    if (x === this.lastX) return;
    this.lastX = x;
    this.onHover(x);
  }

  scaleChanged(u, key) {
    if (key === 'y') {
      // The value range of the chart, for whoever reads the page.
      const { min: lo, max: hi } = u.scales.y;
      u.root.parentElement.dataset.yRange = `${lo.toFixed(3)} ${hi.toFixed(3)}`;
      return;
    }
    if (key !== 'x') return;
    // The zoomed range, for whoever reads the page (empty for the whole lap).
    const { min: lo, max: hi } = u.scales.x;
    u.root.parentElement.dataset.range = this.zoomed ? `${lo.toFixed(1)} ${hi.toFixed(1)}` : '';
    if (this.zooming) return;
    this.zooming = true;
    const { min, max } = u.scales.x;
    // A chart already at this range is not drawn again (every chart takes new data at once).
    for (const p of this.plots)
      if (p !== u && (p.scales.x.min !== min || p.scales.x.max !== max))
        p.setScale('x', { min, max });
    this.zooming = false;
    // Told once per change: every chart reports the range it is set to.
    const zoom = this.zoomed ? [min, max] : null;
    const was = this.reported;
    if (zoom === was || (zoom && was && zoom[0] === was[0] && zoom[1] === was[1])) return;
    this.reported = zoom;
    this.onZoom(zoom);
  }

  /** Zooms every chart to the x range [a, b]. */
  zoomTo(a, b) {
    if (this.plots.length) this.plots[0].setScale('x', { min: a, max: b });
  }

  /** Shows the whole lap again. */
  resetZoom() {
    if (!this.plots.length) return;
    this.zoomTo(this.mainRange[0], this.mainRange[1]);
  }

  destroyPlots() {
    for (const chart of this.made.values()) chart.plot.destroy();
    this.made = new Map();
    this.chartOf = new Map();
    this.plots = [];
    this.lastX = undefined;
  }

  destroy() {
    this.ro.disconnect();
    this.destroyPlots();
  }
}
