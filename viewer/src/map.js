// SPDX-License-Identifier: MIT
// A lap path or track outline on a canvas, at one scale for both axes, with
// markers for the hovered samples.
import { h } from './dom.js';

/** Colour of a time won (negative) or lost, by its size against `scale`: pale grey to green or red. */
export function gainColor(ms, scale) {
  if (ms === null || !Number.isFinite(ms)) return 'rgb(221,221,221)';
  const t = Math.min(1, Math.abs(ms) / Math.max(scale, 1e-9));
  const mix = (a, b) => Math.round(a + (b - a) * t);
  return ms < 0
    ? `rgb(${mix(235, 26)},${mix(235, 152)},${mix(235, 80)})`
    : `rgb(${mix(235, 215)},${mix(235, 25)},${mix(235, 28)})`;
}

const STOPS = [
  [0, [44, 123, 182]],
  [0.25, [0, 166, 202]],
  [0.5, [26, 152, 80]],
  [0.75, [253, 174, 97]],
  [1, [215, 25, 28]],
];
const BUCKETS = 49;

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

/** Whether a lap fraction lies within [a, b] (fractions that may run past either end of the lap). */
function withinLap(v, a, b) {
  if (b - a >= 1) return true;
  const lo = a - Math.floor(a);
  const hi = lo + (b - a);
  const w = v - Math.floor(v);
  return (w >= lo && w <= hi) || (w + 1 >= lo && w + 1 <= hi);
}

export class TrackMap {
  /**
   * @param {HTMLElement} container
   * @param {{onPick?: (fraction: number) => void}} opts `onPick` gets the lap fraction of the
   *   point of the path nearest to a click
   */
  constructor(container, { onPick } = {}) {
    this.focus = null;
    this.onPick = onPick;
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
    this.top.addEventListener('click', (e) => this.pick(e));
  }

  /** Shows only the part of the path between two lap fractions (null: all of it). */
  setFocus(range) {
    const same =
      range === this.focus ||
      (range && this.focus && range[0] === this.focus[0] && range[1] === this.focus[1]);
    if (same) return;
    this.focus = range;
    this.draw();
  }

  pick(e) {
    const p = this.path;
    const v = this.view;
    if (!this.onPick || !p || !v || !p.dist) return;
    const r = this.top.getBoundingClientRect();
    const cx = e.clientX - r.left;
    const cy = e.clientY - r.top;
    let best = -1;
    let gap = Infinity;
    for (let i = 0; i < p.xs.length; i++) {
      if (!Number.isFinite(p.xs[i]) || !Number.isFinite(p.ys[i])) continue;
      const [x, y] = v.toPx(p.xs[i], p.ys[i]);
      const g = Math.hypot(x - cx, y - cy);
      if (g < gap) {
        gap = g;
        best = i;
      }
    }
    if (best >= 0 && gap <= 20) this.onPick(p.dist[best]);
  }

  /**
   * @param {{xs: ArrayLike<number>, ys: ArrayLike<number>, speeds?: ArrayLike<number>,
   *          metresPerUnit?: number|null, estimated?: boolean, caption?: string}|null} path
   *   xs/ys in world units with y pointing up; speeds in km/h colour the path.
   */
  setPath(path) {
    this.show({ path, gain: this.gain, reason: this.reason });
  }

  /**
   * Shows a path (or none), drawn once for all three:
   * `gain` colours the path by the time won or lost against a reference,
   * `{at(fraction) => ms lost per 1 % of a lap (negative: won), scale}`, or null
   * (by speed); `reason` is a plain sentence shown in place of the map when there
   * is no path, saying why there is none.
   */
  show({ path, gain = null, reason = null }) {
    this.markers = [];
    if (path === this.path && gain === this.gain && reason === this.reason) {
      this.drawMarkers();
      return;
    }
    this.path = path;
    this.gain = gain;
    this.reason = reason;
    this.draw();
  }

  /**
   * How the path is coloured: `{kind, bucket(i), colour(bucket), legend}`, by time against the
   * reference when there is one and the path knows its lap distances, else by speed; null for
   * a plain line.
   */
  colouring(p) {
    const n = p.xs.length;
    if (this.gain && p.dist) {
      const { at, scale } = this.gain;
      const half = (BUCKETS - 1) / 2;
      const grad = h('span', { class: 'gradient' });
      grad.style.background = `linear-gradient(to right, ${gainColor(-scale, scale)}, ${gainColor(0, scale)}, ${gainColor(scale, scale)})`;
      return {
        kind: 'time',
        bucket: (i) => {
          const v = at(p.dist[i]);
          return Number.isFinite(v)
            ? Math.round(half + Math.max(-1, Math.min(1, v / scale)) * half)
            : Math.round(half);
        },
        colour: (b) => gainColor(((b - half) / half) * scale, scale),
        legend: [
          h('span', null, `gaining ${(scale / 1000).toFixed(3)} s`),
          grad,
          h('span', null, `losing ${(scale / 1000).toFixed(3)} s per 1 % of the lap`),
        ],
      };
    }
    if (!p.speeds) return null;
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
    const grad = h('span', { class: 'gradient' });
    grad.style.background = `linear-gradient(to right, ${[0, 0.25, 0.5, 0.75, 1].map(speedColor).join(',')})`;
    return {
      kind: 'speed',
      bucket: (i) =>
        Number.isFinite(p.speeds[i])
          ? Math.min(BUCKETS - 1, Math.floor(((p.speeds[i] - lo) / span) * BUCKETS))
          : 0,
      colour: (b) => speedColor((b + 0.5) / BUCKETS),
      legend: Number.isFinite(lo)
        ? [h('span', null, `${lo.toFixed(0)} km/h`), grad, h('span', null, `${hi.toFixed(0)} km/h`)]
        : [],
    };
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
    const focus = this.focus && p.dist ? this.focus : null;
    for (let i = 0; i < p.xs.length; i++) {
      const x = p.xs[i];
      const y = p.ys[i];
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      if (focus && !withinLap(p.dist[i], focus[0], focus[1])) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
    if (!Number.isFinite(minX) || (focus && maxX - minX < 1e-9 && maxY - minY < 1e-9)) {
      if (focus) {
        this.focus = null;
        this.layout();
      }
      return;
    }
    const pad = 16;
    const spanX = Math.max(maxX - minX, 1e-12);
    const spanY = Math.max(maxY - minY, 1e-12);
    const k = Math.min((w - 2 * pad) / spanX, (hgt - 2 * pad - 18) / spanY);
    const offX = (w - spanX * k) / 2;
    const offY = (hgt - 18 - spanY * k) / 2;
    const toX = (x) => offX + (x - minX) * k;
    const toY = (y) => hgt - 18 - offY - (y - minY) * k;
    this.view = { k, dpr, w, hgt, toX, toY, toPx: (x, y) => [toX(x), toY(y)] };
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
      if (this.reason) this.legend.append(h('span', { class: 'map-reason' }, this.reason));
      this.drawMarkers();
      return;
    }
    this.root.dataset.empty = 'false';
    this.root.dataset.colours = '';
    this.root.dataset.colouring = 'none';
    ctx.setTransform(v.dpr, 0, 0, v.dpr, 0, 0);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    const n = p.xs.length;
    const colouring = this.colouring(p);
    if (colouring) {
      // Segments between points at least a pixel apart, gathered by colour: a lap of ten
      // thousand samples is drawn as a few hundred strokes' worth of lines.
      const buckets = Array.from({ length: BUCKETS }, () => []);
      let prev = -1;
      let px = NaN;
      let py = NaN;
      for (let i = 0; i < n; i++) {
        if (!Number.isFinite(p.xs[i]) || !Number.isFinite(p.ys[i])) {
          prev = -1;
          continue;
        }
        const x = v.toX(p.xs[i]);
        const y = v.toY(p.ys[i]);
        if (prev >= 0 && Math.abs(x - px) < 1 && Math.abs(y - py) < 1 && i < n - 1) continue;
        if (prev >= 0) buckets[colouring.bucket(i)].push(px, py, x, y);
        prev = i;
        px = x;
        py = y;
      }
      ctx.lineWidth = 3;
      buckets.forEach((seg, b) => {
        if (!seg.length) return;
        ctx.strokeStyle = colouring.colour(b);
        ctx.beginPath();
        for (let k = 0; k < seg.length; k += 4) {
          ctx.moveTo(seg[k], seg[k + 1]);
          ctx.lineTo(seg[k + 2], seg[k + 3]);
        }
        ctx.stroke();
      });
      this.legend.append(...colouring.legend);
      // The colour of the path at each twentieth of the lap, for whoever reads the page.
      if (p.dist) {
        // The point nearest the middle of each twentieth, in one pass.
        const pick = new Array(20).fill(-1);
        const gap = new Array(20).fill(Infinity);
        for (let i = 0; i < n; i++) {
          const f = p.dist[i] - Math.floor(p.dist[i]);
          const k = Math.min(19, Math.floor(f * 20));
          const g = Math.abs(f - (k + 0.5) / 20);
          if (g < gap[k]) {
            gap[k] = g;
            pick[k] = i;
          }
        }
        this.root.dataset.colours = pick
          .map((i) => (i >= 0 ? colouring.colour(colouring.bucket(i)) : ''))
          .join(' ');
      }
      this.root.dataset.colouring = colouring.kind;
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
