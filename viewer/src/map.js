// A lap path or track outline on a canvas, at one scale for both axes, with
// markers for the hovered samples.
import { h } from './dom.js';

const STOPS = [
  [0, [44, 123, 182]],
  [0.25, [0, 166, 202]],
  [0.5, [26, 152, 80]],
  [0.75, [253, 174, 97]],
  [1, [215, 25, 28]],
];
const BUCKETS = 48;

/** Colour of a value t in 0..1 on the speed scale (slow blue to fast red). */
export function speedColor(t) {
  const v = Math.min(1, Math.max(0, Number.isFinite(t) ? t : 0));
  for (let i = 1; i < STOPS.length; i++) {
    const [p1, c1] = STOPS[i];
    const [p0, c0] = STOPS[i - 1];
    if (v <= p1) {
      const f = (v - p0) / (p1 - p0);
      const c = c0.map((a, k) => Math.round(a + (c1[k] - a) * f));
      return `rgb(${c[0]},${c[1]},${c[2]})`;
    }
  }
  return 'rgb(215,25,28)';
}

/** Length of a polyline given as coordinate arrays (NaN points skipped). */
export function polylineLength(xs, ys) {
  let len = 0;
  let px = NaN;
  let py = NaN;
  for (let i = 0; i < xs.length; i++) {
    if (!Number.isFinite(xs[i]) || !Number.isFinite(ys[i])) continue;
    if (Number.isFinite(px)) len += Math.hypot(xs[i] - px, ys[i] - py);
    px = xs[i];
    py = ys[i];
  }
  return len;
}

function niceLength(target) {
  const p = 10 ** Math.floor(Math.log10(target));
  for (const m of [5, 2, 1]) if (m * p <= target) return m * p;
  return p;
}

export class TrackMap {
  constructor(container) {
    this.base = h('canvas', { class: 'map-base' });
    this.top = h('canvas', { class: 'map-top' });
    this.legend = h('div', { class: 'map-legend' });
    this.root = h('div', { class: 'map' }, this.base, this.top);
    container.append(this.root, this.legend);
    this.path = null;
    this.markers = [];
    // The size comes from the observer, so drawing never makes the page lay out first.
    this.size = null;
    this.ro = new ResizeObserver((entries) => {
      const r = entries[entries.length - 1].contentRect;
      this.size = { w: r.width, h: r.height };
      this.draw();
    });
    this.ro.observe(this.root);
  }

  /**
   * @param {{xs: ArrayLike<number>, ys: ArrayLike<number>, speeds?: ArrayLike<number>,
   *          metresPerUnit?: number|null, estimated?: boolean, caption?: string}|null} path
   *   xs/ys in world units with y pointing up; speeds in km/h colour the path.
   */
  setPath(path) {
    this.markers = [];
    if (path === this.path) {
      this.drawMarkers();
      return;
    }
    this.path = path;
    this.draw();
  }

  /** @param {Array<{x: number, y: number, kind: 'main'|'compare'}>} markers world coordinates */
  setMarkers(markers) {
    this.markers = markers;
    this.drawMarkers();
  }

  layout() {
    const w = (this.size && this.size.w) || 300;
    const hgt = (this.size && this.size.h) || 300;
    const dpr = window.devicePixelRatio || 1;
    for (const c of [this.base, this.top]) {
      if (c.width !== Math.round(w * dpr) || c.height !== Math.round(hgt * dpr)) {
        c.width = Math.round(w * dpr);
        c.height = Math.round(hgt * dpr);
      }
    }
    const p = this.path;
    this.view = null;
    if (!p || !p.xs.length) return;
    let minX = Infinity;
    let maxX = -Infinity;
    let minY = Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < p.xs.length; i++) {
      const x = p.xs[i];
      const y = p.ys[i];
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
    if (!Number.isFinite(minX)) return;
    const pad = 16;
    const spanX = Math.max(maxX - minX, 1e-12);
    const spanY = Math.max(maxY - minY, 1e-12);
    const k = Math.min((w - 2 * pad) / spanX, (hgt - 2 * pad - 18) / spanY);
    const offX = (w - spanX * k) / 2;
    const offY = (hgt - 18 - spanY * k) / 2;
    this.view = {
      k,
      dpr,
      w,
      hgt,
      toPx: (x, y) => [offX + (x - minX) * k, hgt - 18 - offY - (y - minY) * k],
    };
  }

  draw() {
    // The observer draws as soon as it knows the size.
    if (!this.size) return;
    this.layout();
    const ctx = this.base.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.base.width, this.base.height);
    this.legend.replaceChildren();
    const p = this.path;
    const v = this.view;
    if (!p || !v) {
      this.root.dataset.empty = 'true';
      this.drawMarkers();
      return;
    }
    this.root.dataset.empty = 'false';
    ctx.setTransform(v.dpr, 0, 0, v.dpr, 0, 0);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    const n = p.xs.length;
    if (p.speeds) {
      let lo = Infinity;
      let hi = -Infinity;
      for (let i = 0; i < n; i++) {
        const s = p.speeds[i];
        if (Number.isFinite(s)) {
          if (s < lo) lo = s;
          if (s > hi) hi = s;
        }
      }
      const span = hi > lo ? hi - lo : 1;
      const buckets = Array.from({ length: BUCKETS }, () => []);
      for (let i = 1; i < n; i++) {
        const s = p.speeds[i];
        const b = Number.isFinite(s)
          ? Math.min(BUCKETS - 1, Math.floor(((s - lo) / span) * BUCKETS))
          : 0;
        buckets[b].push(i);
      }
      ctx.lineWidth = 3;
      buckets.forEach((idx, b) => {
        if (!idx.length) return;
        ctx.strokeStyle = speedColor((b + 0.5) / BUCKETS);
        ctx.beginPath();
        for (const i of idx) {
          if (![p.xs[i - 1], p.ys[i - 1], p.xs[i], p.ys[i]].every(Number.isFinite)) continue;
          ctx.moveTo(...v.toPx(p.xs[i - 1], p.ys[i - 1]));
          ctx.lineTo(...v.toPx(p.xs[i], p.ys[i]));
        }
        ctx.stroke();
      });
      if (Number.isFinite(lo)) {
        const grad = h('span', { class: 'gradient' });
        grad.style.background = `linear-gradient(to right, ${[0, 0.25, 0.5, 0.75, 1].map(speedColor).join(',')})`;
        this.legend.append(
          h('span', null, `${lo.toFixed(0)} km/h`),
          grad,
          h('span', null, `${hi.toFixed(0)} km/h`),
        );
      }
    } else {
      ctx.strokeStyle = '#444';
      ctx.lineWidth = 4;
      ctx.beginPath();
      let pen = false;
      for (let i = 0; i < n; i++) {
        if (!Number.isFinite(p.xs[i]) || !Number.isFinite(p.ys[i])) {
          pen = false;
          continue;
        }
        const [x, y] = v.toPx(p.xs[i], p.ys[i]);
        if (pen) ctx.lineTo(x, y);
        else ctx.moveTo(x, y);
        pen = true;
      }
      ctx.stroke();
    }
    // Start of the path.
    const i0 = Array.from(p.xs).findIndex((x, i) => Number.isFinite(x) && Number.isFinite(p.ys[i]));
    if (i0 >= 0) {
      const [sx, sy] = v.toPx(p.xs[i0], p.ys[i0]);
      ctx.fillStyle = '#111';
      ctx.fillRect(sx - 4, sy - 4, 8, 8);
    }
    // Scale bar.
    if (p.metresPerUnit && Number.isFinite(p.metresPerUnit)) {
      const pxPerMetre = v.k / p.metresPerUnit;
      const metres = niceLength((v.w * 0.3) / pxPerMetre);
      const len = metres * pxPerMetre;
      const y = v.hgt - 8;
      ctx.strokeStyle = '#222';
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(10, y - 4);
      ctx.lineTo(10, y);
      ctx.lineTo(10 + len, y);
      ctx.lineTo(10 + len, y - 4);
      ctx.stroke();
      ctx.fillStyle = '#222';
      ctx.font = '11px sans-serif';
      const label = metres >= 1000 ? `${metres / 1000} km` : `${metres} m`;
      ctx.fillText(`${p.estimated ? '≈ ' : ''}${label}`, 16 + len, y);
      this.root.dataset.scaleMetres = String(metres);
    } else {
      delete this.root.dataset.scaleMetres;
    }
    if (p.caption) this.legend.append(h('span', { class: 'map-caption' }, p.caption));
    this.drawMarkers();
  }

  drawMarkers() {
    const ctx = this.top.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.top.width, this.top.height);
    const v = this.view;
    const shown = [];
    if (v) {
      ctx.setTransform(v.dpr, 0, 0, v.dpr, 0, 0);
      // Compare marker below the main one.
      for (const m of [...this.markers].sort((a, b) => (a.kind === 'main') - (b.kind === 'main'))) {
        if (!Number.isFinite(m.x) || !Number.isFinite(m.y)) continue;
        const [x, y] = v.toPx(m.x, m.y);
        ctx.beginPath();
        ctx.arc(x, y, 6, 0, Math.PI * 2);
        if (m.kind === 'main') {
          ctx.fillStyle = '#d62728';
          ctx.fill();
          ctx.strokeStyle = '#fff';
        } else {
          ctx.fillStyle = 'rgba(255,255,255,0.8)';
          ctx.fill();
          ctx.strokeStyle = '#1f6fb4';
        }
        ctx.lineWidth = 2.5;
        ctx.stroke();
        shown.push(`${m.kind}:${x.toFixed(1)},${y.toFixed(1)}`);
      }
    }
    // Screen positions of the markers, for whoever wants to check them.
    this.root.dataset.markers = shown.join(' ');
  }

  destroy() {
    this.ro.disconnect();
    this.root.remove();
    this.legend.remove();
  }
}
