// SPDX-License-Identifier: MIT
// Lap times across the session, in driving order: complete laps joined by a
// line (consistency), the other laps as open marks, the fastest complete lap
// and the theoretical best as level lines.
import { h, svg } from './dom.js';
import * as f from './format.js';
import { LAP_KINDS } from './doc.js';

/** Round steps for the time axis (ms). */
function niceStep(span) {
  for (const s of [
    100, 200, 250, 500, 1000, 2000, 5000, 10000, 15000, 30000, 60000, 120000, 300000,
  ])
    if (span / s <= 5) return s;
  return 600000;
}

/**
 * @param {{laps: object[], kinds: string[], fastest: number, theoretical: number|null, onPick: (i: number) => void}} o
 * @returns {{el: HTMLElement, mark: (chosen: number, reference: number) => void}}
 */
export function lapTimeChart({ laps, kinds, fastest, theoretical, onPick }) {
  const W = 1000;
  const H = 170;
  const pad = { left: 64, right: 12, top: 12, bottom: 26 };
  const times = laps.map((l) => l.lap_time_ms);
  const complete = times.filter((_, i) => kinds[i] === 'complete');
  // The scale fits the complete laps around their median, so that a slow lap from
  // the pit lane does not flatten the rest; laps off the scale sit on its edges.
  const basis = (complete.length ? complete : times).slice().sort((a, b) => a - b);
  const median = basis[(basis.length - 1) >> 1];
  const spread = Math.max(median - basis[0], 500);
  let lo = Math.min(basis[0], theoretical ?? Infinity);
  let hi = Math.min(basis[basis.length - 1], median + 4 * spread);
  const margin = Math.max((hi - lo) * 0.15, 200);
  lo -= margin;
  hi += margin;
  const n = laps.length;
  const px = (i) => pad.left + (n === 1 ? 0.5 : i / (n - 1)) * (W - pad.left - pad.right);
  const py = (ms) =>
    pad.top + (1 - (Math.min(Math.max(ms, lo), hi) - lo) / (hi - lo)) * (H - pad.top - pad.bottom);
  const root = svg('svg', {
    viewBox: `0 0 ${W} ${H}`,
    class: 'lap-chart',
    role: 'img',
    'aria-label': 'Lap times across the session',
  });

  const step = niceStep(hi - lo);
  for (let t = Math.ceil(lo / step) * step; t <= hi; t += step) {
    root.append(
      svg('line', { x1: pad.left, x2: W - pad.right, y1: py(t), y2: py(t), class: 'grid' }),
      svg(
        'text',
        { x: pad.left - 6, y: py(t) + 4, class: 'tick', 'text-anchor': 'end' },
        f.lapTime(t).replace(/0$/, '').replace(/0$/, ''),
      ),
    );
  }
  const every = Math.max(1, Math.ceil(n / 25));
  laps.forEach((l, i) => {
    if (i % every === 0 || i === n - 1)
      root.append(
        svg(
          'text',
          { x: px(i), y: H - 8, class: 'tick', 'text-anchor': 'middle' },
          String(l.lap_number),
        ),
      );
  });
  const level = (ms, cls, label, left) => {
    if (ms === null || ms === undefined) return;
    root.append(
      svg('line', { x1: pad.left, x2: W - pad.right, y1: py(ms), y2: py(ms), class: cls }),
      svg(
        'text',
        {
          x: left ? pad.left + 4 : W - pad.right - 4,
          y: py(ms) + (left ? 13 : -4),
          class: `tick ${cls}-label`,
          'text-anchor': left ? 'start' : 'end',
        },
        `${label} ${f.lapTime(ms)}`,
      ),
    );
  };
  if (fastest >= 0) level(times[fastest], 'best-line', 'best');
  level(theoretical, 'theoretical-line', 'theoretical best', true);

  // Complete laps in driving order, joined; a lap of another kind breaks the line.
  let d = '';
  let pen = false;
  laps.forEach((_, i) => {
    if (kinds[i] !== 'complete') {
      pen = false;
      return;
    }
    d += `${pen ? 'L' : 'M'}${px(i).toFixed(1)},${py(times[i]).toFixed(1)}`;
    pen = true;
  });
  root.append(svg('path', { d, class: 'complete-line' }));

  const marks = laps.map((l, i) => {
    const above = times[i] > hi;
    const below = times[i] < lo;
    const title = svg(
      'title',
      null,
      `Lap ${l.lap_number}: ${f.lapTime(times[i])}, ${LAP_KINDS[kinds[i]].label}${above || below ? ' (off the scale)' : ''}`,
    );
    const attrs = {
      class: `mark mark-${kinds[i]}${i === fastest ? ' mark-best' : ''}`,
      'data-index': i,
      tabindex: 0,
    };
    // A lap off the scale is a triangle on the edge it lies beyond, pointing out.
    const bottom = H - pad.bottom;
    const shape = above
      ? svg('path', { ...attrs, d: `M${px(i)},${pad.top - 4}l5,9h-10z` }, title)
      : below
        ? svg('path', { ...attrs, d: `M${px(i)},${bottom + 4}l5,-9h-10z` }, title)
        : svg(
            'circle',
            { ...attrs, cx: px(i), cy: py(times[i]), r: i === fastest ? 6 : 4.5 },
            title,
          );
    shape.addEventListener('click', () => onPick(i));
    shape.addEventListener('keydown', (e) => e.key === 'Enter' && onPick(i));
    root.append(shape);
    return shape;
  });

  const legend = h(
    'div',
    { class: 'lap-chart-legend hint' },
    h('span', { class: 'key key-complete' }),
    'complete lap ',
    h('span', { class: 'key key-other' }),
    'out-lap, in-lap or incomplete (a triangle: off the scale) ',
    h('span', { class: 'key key-chosen' }),
    'shown lap ',
    h('span', { class: 'key key-reference' }),
    'reference · click a lap to show it',
  );
  const el = h('div', { class: 'lap-chart-box' }, root, legend);
  return {
    el,
    mark(chosen, reference) {
      marks.forEach((m, i) => {
        m.classList.toggle('chosen', i === chosen);
        m.classList.toggle('reference', i === reference);
      });
    },
  };
}
