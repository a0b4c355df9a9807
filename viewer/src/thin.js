// SPDX-License-Identifier: MIT
// Lines thinned for drawing: a lap holds ten thousand samples or more, a chart
// is a thousand pixels wide. Drawn in one column of pixels, the samples of a
// column make a vertical stroke from their lowest to their highest value: the
// two of them give the same picture as all of them, every peak kept.

/**
 * The pixel columns of a chart that draws [x0, x1] from the canvas position
 * `left` over `width` canvas pixels: `{x0, x1, left, width, first, count,
 * xs}`, `xs` two distances in each column, either side of its middle and
 * close enough to it to be drawn in it; the first is x0 and the last x1.
 */
export function pixelColumns(x0, x1, left, width) {
  const first = Math.round(left);
  const count = Math.round(left + width) - first + 1;
  const perPixel = (x1 - x0) / width;
  const at = (pos) => Math.min(x1, Math.max(x0, x0 + (pos - left) * perPixel));
  const xs = new Array(2 * count);
  for (let c = 0; c < count; c++) {
    xs[2 * c] = at(first + c - 0.1);
    xs[2 * c + 1] = at(first + c + 0.1);
  }
  xs[0] = x0;
  xs[2 * count - 1] = x1;
  return { x0, x1, left, width, first, count, xs };
}

/**
 * A line (`xs` ascending, `ys` with null where it has no value) on the
 * distances of `pixelColumns` `grid`: in each column its lowest and its
 * highest value there, in the order the line reaches them; null in a column
 * the line does not reach. The part of the line outside [x0, x1] is left out.
 */
export function thinLine(xs, ys, grid) {
  const { x0, x1, left, width, first, count } = grid;
  const out = new Array(2 * count).fill(null);
  const pixelsPer = width / (x1 - x0);
  let lo = 0;
  let hi = xs.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (xs[mid] < x0) lo = mid + 1;
    else hi = mid;
  }
  let column = -1;
  let min = 0;
  let max = 0;
  let minAt = 0;
  let maxAt = 0;
  const flush = () => {
    if (column < 0) return;
    out[2 * column] = minAt <= maxAt ? min : max;
    out[2 * column + 1] = minAt <= maxAt ? max : min;
  };
  for (let i = lo; i < xs.length && xs[i] <= x1; i++) {
    const v = ys[i];
    if (typeof v !== 'number' || Number.isNaN(v)) continue;
    const c = Math.min(count - 1, Math.max(0, Math.round(left + (xs[i] - x0) * pixelsPer) - first));
    if (c !== column) {
      flush();
      column = c;
      min = max = v;
      minAt = maxAt = i;
    } else if (v < min) {
      min = v;
      minAt = i;
    } else if (v > max) {
      max = v;
      maxAt = i;
    }
  }
  flush();
  return out;
}
