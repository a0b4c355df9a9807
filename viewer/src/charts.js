// Traces against lap distance: speed, pedals, gear and steering, one uPlot
// chart each, with a shared cursor and a shared x zoom.
import uPlot from 'uplot';
import { h } from './dom.js';
import { signedSeconds } from './format.js';

const COLORS = {
  delta: '#444c56',
  speed: '#1f6fb4',
  throttle: '#2a9d3a',
  brake: '#d62728',
  gear: '#7b4fb5',
  steer: '#e07b00',
};

// The time delta comes first; it is drawn only when there is a reference.
const DELTA_CHART = {
  key: 'delta',
  title: 'Time delta',
  unit: 's, + = slower than the reference',
  height: 150,
  delta: true,
  // Symmetric about zero, so gained and lost time read alike.
  range: (u, min, max) => {
    const m = Math.max(Math.abs(min ?? 0), Math.abs(max ?? 0), 0.1) * 1.1;
    return [-m, m];
  },
  series: [['delta', 'Delta']],
};

const CHARTS = [
  { key: 'speed', title: 'Speed', unit: 'km/h', height: 200, series: [['speed', 'Speed']] },
  {
    key: 'pedals',
    title: 'Throttle / brake',
    unit: '%',
    height: 140,
    range: [-2, 102],
    series: [
      ['throttle', 'Throttle'],
      ['brake', 'Brake'],
    ],
  },
  {
    key: 'gear',
    title: 'Gear',
    unit: '',
    height: 110,
    stepped: true,
    range: (u, min, max) => [Math.min(0, min ?? 0) - 0.5, Math.max(1, max ?? 1) + 0.5],
    incrs: [1, 2, 5, 10],
    space: 14,
    series: [['gear', 'Gear']],
  },
  {
    key: 'steer',
    title: 'Steering',
    unit: '°',
    height: 200,
    // Symmetric about straight ahead, so left and right read alike.
    range: (u, min, max) => {
      const m = Math.max(Math.abs(min ?? 0), Math.abs(max ?? 0), 10) * 1.1;
      return [-m, m];
    },
    series: [['steer', 'Steering']],
  },
];

let syncCounter = 0;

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
    if (stepped || a === null || b === null || b === undefined)
      out[i] = f < 0.5 || b === undefined || b === null ? a : b;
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
  constructor(container, { onHover }) {
    this.container = container;
    this.onHover = onHover;
    this.plots = [];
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
    const { unit, main, compare, delta, zones, sectors } = data;
    this.zones = zones || [];
    this.sectors = sectors || [];
    const fields = ['speed', 'throttle', 'brake', 'gear', 'steer'];
    // The shown lap's distances and columns, with the delta beside them; the delta may hold
    // one point more than the samples, the end of the lap, where the traces have no value.
    const n = main.cols.x.length;
    const extra = delta ? delta.x.length - n : 0;
    const xs = extra > 0 ? [...main.cols.x, ...delta.x.slice(n)] : main.cols.x;
    const own = Object.fromEntries(
      fields.map((f) => [
        f,
        extra > 0 ? [...main.cols[f], ...new Array(extra).fill(null)] : main.cols[f],
      ]),
    );
    if (delta) own.delta = delta.seconds;
    // The reference on the same distances; the traces span the shown lap, and a reference
    // that reaches further is cut at its ends.
    const columnsOf = [
      own,
      compare &&
        Object.fromEntries(
          fields.map((f) => [f, resample(compare.cols.x, compare.cols[f], xs, f === 'gear')]),
        ),
    ];
    this.mainRange = [xs[0], xs[xs.length - 1]];
    const defs = delta ? [DELTA_CHART, ...CHARTS] : CHARTS;
    // Laps drawn in a chart: the delta is the shown lap's alone.
    const lapsIn = (def) => (compare && !def.delta ? [0, 1] : [0]);
    const columns = defs.map((def) => [
      xs,
      ...lapsIn(def).flatMap((lap) => def.series.map(([field]) => columnsOf[lap][field])),
    ]);
    const caption = (def) =>
      h(
        'div',
        { class: 'chart-caption' },
        h('span', { class: 'chart-title' }, def.title, def.unit ? ` (${def.unit})` : ''),
        ...def.series.map(([field, name]) =>
          h('span', { class: 'swatch' }, h('i', { style: `background:${COLORS[field]}` }), name),
        ),
        compare && !def.delta
          ? h(
              'span',
              { class: 'swatch dashed' },
              h('i', { style: 'border-color:#666' }),
              compare.label,
            )
          : null,
        def.delta
          ? h(
              'span',
              { class: 'delta-note' },
              `against ${compare.label}`,
              delta.final !== null
                ? h(
                    'b',
                    { class: 'delta-final', dataset: { ms: String(delta.final) } },
                    ` final ${signedSeconds(delta.final)}`,
                  )
                : null,
            )
          : null,
      );
    this.making = true;
    // Charts of the same make (with or without a reference and a delta, in the same unit) take
    // the new columns: much quicker than making them anew.
    const shape = `${!!compare} ${!!delta} ${unit.label}`;
    if (shape === this.shape && this.plots.length === defs.length) {
      defs.forEach((def, k) => {
        this.captions[k].replaceWith((this.captions[k] = caption(def)));
        this.plots[k].setData(columns[k]);
      });
      this.making = false;
      return;
    }
    this.destroyPlots();
    this.shape = shape;
    this.captions = [];
    const chartWidth = this.width();
    this.container.replaceChildren();
    for (const [k, def] of defs.entries()) {
      const series = [{ label: `Distance (${unit.label})` }];
      for (const lap of lapsIn(def)) {
        for (const [field, name] of def.series) {
          series.push({
            label: `${name} ${lap === 0 ? main.label : compare.label}`,
            stroke: COLORS[field] + (lap === 0 ? '' : '99'),
            width: lap === 0 ? 1.5 : 1.25,
            dash: lap === 0 ? undefined : [6, 4],
            spanGaps: true,
            points: { show: false },
            paths: def.stepped ? uPlot.paths.stepped({ align: 1 }) : undefined,
          });
        }
      }
      this.captions.push(caption(def));
      const holder = h('div', { class: `chart chart-${def.key}`, dataset: { chart: def.key } });
      this.container.append(h('div', { class: 'chart-wrap' }, this.captions[k], holder));
      const opts = {
        width: chartWidth,
        height: def.height,
        legend: { show: false },
        // The same padding on every chart keeps their x positions aligned.
        padding: [8, 16, 4, 0],
        cursor: {
          sync: { key: this.syncKey, setSeries: false },
          drag: { x: true, y: false, setScale: true },
          points: { show: false },
        },
        scales: {
          // While the charts are made they span the shown lap; later ranges (zooms) pass as asked.
          x: { time: false, range: (u, min, max) => (this.making ? this.mainRange : [min, max]) },
          y: def.range ? { range: def.range } : {},
        },
        axes: [
          {
            show: def.key === 'steer',
            label: def.key === 'steer' ? `Lap distance (${unit.label})` : undefined,
            size: def.key === 'steer' ? 50 : 0,
          },
          // Only the keys a chart sets: an undefined key would replace uPlot's default.
          Object.assign(
            { size: 50 },
            def.incrs && { incrs: def.incrs },
            def.space && { space: def.space },
          ),
        ],
        series,
        hooks: {
          drawClear: [(u) => this.drawZones(u)],
          draw: [
            (u) => this.drawSectors(u, def.key === (delta ? 'delta' : 'speed')),
            ...(def.delta ? [(u) => drawZero(u)] : []),
          ],
          setCursor: [(u) => this.cursorMoved(u)],
          setScale: [(u, key) => this.scaleChanged(u, key)],
        },
      };
      this.plots.push(new uPlot(opts, columns[k], holder));
    }
    this.making = false;
  }

  width() {
    return Math.max(300, Math.floor(this.knownWidth || 800));
  }

  resize() {
    const w = this.width();
    for (const p of this.plots) if (p.width !== w) p.setSize({ width: w, height: p.height });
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
    ctx.fillStyle = '#333';
    ctx.font = `${11 * devicePixelRatio}px sans-serif`;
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
    const idx = u.cursor.idx;
    const x = idx === null || idx === undefined || u.cursor.left < 0 ? null : u.data[0][idx];
    if (x === this.lastX) return;
    this.lastX = x;
    this.onHover(x);
  }

  scaleChanged(u, key) {
    if (key !== 'x' || this.zooming) return;
    this.zooming = true;
    const { min, max } = u.scales.x;
    for (const p of this.plots) if (p !== u) p.setScale('x', { min, max });
    this.zooming = false;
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
    for (const p of this.plots) p.destroy();
    this.plots = [];
    this.shape = null;
    this.lastX = undefined;
  }

  destroy() {
    this.ro.disconnect();
    this.destroyPlots();
  }
}
