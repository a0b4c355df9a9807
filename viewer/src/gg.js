// SPDX-License-Identifier: MIT
// The g-g diagram (friction circle): lateral against longitudinal acceleration
// of the shown lap and its reference, over the stretch of the lap in view.
import { h } from './dom.js';
import { REFERENCE_COLOR } from './charts.js';

const SIZE = 200;
const MAIN_COLOR = 'rgba(214, 39, 40, 0.55)';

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
      for (const v of cols.column(id)) if (v !== null && Math.abs(v) > most) most = Math.abs(v);
    largestOf.set(cols, most);
  }
  return largestOf.get(cols);
}

export class GgDiagram {
  constructor(container) {
    this.canvas = h('canvas', { class: 'gg-canvas', width: SIZE, height: SIZE });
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
    const counts = [];
    for (const { lap, color, role } of laps) {
      const la = lap.cols.column('la');
      const lo = lap.cols.column('lo');
      const [a, b] = indicesIn(lap.cols.x, range);
      ctx.fillStyle = color;
      // One square per pixel it covers, however many samples fall there.
      const taken = new Uint8Array(SIZE * SIZE);
      let count = 0;
      ctx.beginPath();
      for (let i = a; i < b; i++) {
        if (la[i] === null || lo[i] === null) continue;
        count++;
        const px = Math.round(mid + la[i] * k);
        const py = Math.round(mid - lo[i] * k);
        if (px < 0 || py < 0 || px >= SIZE || py >= SIZE || taken[py * SIZE + px]) continue;
        taken[py * SIZE + px] = 1;
        ctx.rect(px - 1, py - 1, 2, 2);
      }
      ctx.fill();
      counts.push(`${role}:${count}`);
    }
    // The points drawn of each lap, for whoever reads the page.
    this.canvas.dataset.points = counts.join(' ');
    this.canvas.dataset.limit = String(limit);
  }
}
