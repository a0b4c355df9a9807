// SPDX-License-Identifier: MIT
// The g-g diagram (friction circle): lateral against longitudinal acceleration
// of the shown lap and its reference, over the stretch of the lap in view.
import { h } from './dom.js';
import { REFERENCE_COLOR } from './charts.js';

const SIZE = 200;
const MAIN_COLOR = 'rgba(214, 39, 40, 0.55)';

/** An `rgba(r, g, b, a)` colour as the 32 bits of one pixel of image data. */
function pixelOf(color) {
  const [r, g, b, a] = color.match(/[\d.]+/g).map(Number);
  return new Uint32Array(new Uint8ClampedArray([r, g, b, Math.round(a * 255)]).buffer)[0];
}

/** Indices of a lap's samples whose distance lies in [a, b] (all of them without a range). */
function indicesIn(xs, range) {
  if (!range) return [0, xs.length];
  let lo = 0;
  while (lo < xs.length && xs[lo] < range[0]) lo++;
  let hi = lo;
  while (hi < xs.length && xs[hi] <= range[1]) hi++;
  return [lo, hi];
}

/** The largest acceleration of a lap (g), worked out once per lap's columns. */
const largestOf = new WeakMap();
function largest(cols) {
  if (!largestOf.has(cols)) {
    let most = 0;
    for (const id of ['la', 'lo'])
      for (const v of cols.column(id)) if (v != null && Math.abs(v) > most) most = Math.abs(v);
    largestOf.set(cols, most);
  }
  return largestOf.get(cols);
}

export class GgDiagram {
  constructor(container) {
    this.canvas = h('canvas', { class: 'gg-canvas', width: SIZE, height: SIZE });
    // The points of a lap are written as pixels here, then laid over the diagram at once.
    this.points = h('canvas', { width: SIZE, height: SIZE });
    this.el = h(
      'div',
      { class: 'gg' },
      h(
        'div',
        { class: 'gg-head' },
        'g-g diagram ',
        h('small', null, 'lateral (→ right) against longitudinal (↑ accelerating), in g'),
      ),
      this.canvas,
    );
    container.append(this.el);
  }

  /** The circles of whole g up to `limit` and the axes, drawn once for each limit. */
  grid(limit) {
    this.grids ??= new Map();
    if (!this.grids.has(limit)) {
      const canvas = h('canvas', { width: SIZE, height: SIZE });
      const ctx = canvas.getContext('2d');
      const mid = SIZE / 2;
      const k = (SIZE / 2 - 14) / limit;
      ctx.strokeStyle = '#ccc';
      ctx.fillStyle = '#888';
      ctx.font = '10px sans-serif';
      ctx.lineWidth = 1;
      for (let g = 1; g <= limit; g++) {
        ctx.beginPath();
        ctx.arc(mid, mid, g * k, 0, Math.PI * 2);
        ctx.stroke();
        ctx.fillText(`${g} g`, mid + g * k * 0.71 + 2, mid - g * k * 0.71 - 2);
      }
      ctx.beginPath();
      ctx.moveTo(0, mid);
      ctx.lineTo(SIZE, mid);
      ctx.moveTo(mid, 0);
      ctx.lineTo(mid, SIZE);
      ctx.stroke();
      this.grids.set(limit, canvas);
    }
    return this.grids.get(limit);
  }

  /**
   * @param {{main: object, compare: object|null, range: [number, number]|null}} data chart laps
   *   (their `cols.column('la'|'lo')` in g) and the stretch in view (chart distance units)
   */
  show({ main, compare, range }) {
    const laps = [
      { lap: main, color: MAIN_COLOR, role: 'main' },
      compare && { lap: compare, color: REFERENCE_COLOR, role: 'compare' },
    ].filter(Boolean);
    const ctx = this.canvas.getContext('2d');
    ctx.clearRect(0, 0, SIZE, SIZE);
    // One scale for the whole lap, so that zooming does not change it: whole g around the largest.
    const limit = Math.ceil(Math.max(1, ...laps.map(({ lap }) => largest(lap.cols))));
    const mid = SIZE / 2;
    const k = (SIZE / 2 - 14) / limit;
    ctx.drawImage(this.grid(limit), 0, 0);
    const counts = [];
    const pointsCtx = this.points.getContext('2d');
    for (const { lap, color, role } of laps) {
      const la = lap.cols.column('la');
      const lo = lap.cols.column('lo');
      const [a, b] = indicesIn(lap.cols.x, range);
      // A square of two by two pixels per sample, each pixel coloured once however many
      // squares cover it (the squares of a lap are one shape).
      const image = pointsCtx.createImageData(SIZE, SIZE);
      const px32 = new Uint32Array(image.data.buffer);
      const rgba = pixelOf(color);
      let count = 0;
      for (let i = a; i < b; i++) {
        if (la[i] == null || lo[i] == null) continue;
        count++;
        const px = Math.round(mid + la[i] * k);
        const py = Math.round(mid - lo[i] * k);
        if (px < 0 || py < 0 || px >= SIZE || py >= SIZE) continue;
        px32[py * SIZE + px] = rgba;
        if (px > 0) px32[py * SIZE + px - 1] = rgba;
        if (py > 0) {
          px32[(py - 1) * SIZE + px] = rgba;
          if (px > 0) px32[(py - 1) * SIZE + px - 1] = rgba;
        }
      }
      pointsCtx.putImageData(image, 0, 0);
      ctx.drawImage(this.points, 0, 0);
      counts.push(`${role}:${count}`);
    }
    // The points drawn of each lap, for whoever reads the page.
    this.canvas.dataset.points = counts.join(' ');
    this.canvas.dataset.limit = String(limit);
  }
}
