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
 * highest value there, in the order the line reaches them (the second left
 * empty when they are equal); empty in a column the line does not reach. The
 * part of the line outside [x0, x1] is left out.
 */
export function thinLine(xs, ys, grid) {
  const { x0, x1, left, width, first, count } = grid;
  // Left empty where the line has no value (read as undefined, which charts take as a gap as they
  // take null): an array of numbers and holes keeps its numbers unboxed.
  const out = new Array(2 * count);
  const n = xs.length;
  let i = 0;
  let hi = n;
  while (i < hi) {
    const mid = (i + hi) >> 1;
    if (xs[mid] < x0) i = mid + 1;
    else hi = mid;
  }
  // Column c takes the distances drawn within half a pixel of its middle.
  const perPixel = (x1 - x0) / width;
  for (let c = 0; c < count && i < n && xs[i] <= x1; c++) {
    const edge = c === count - 1 ? Infinity : x0 + (first + c + 0.5 - left) * perPixel;
    let min = Infinity;
    let max = -Infinity;
    let minAt = -1;
    let maxAt = -1;
    for (; i < n && xs[i] < edge && xs[i] <= x1; i++) {
      const v = ys[i];
      if (v === null || v === undefined || v !== v) continue;
      if (v < min) {
        min = v;
        minAt = i;
      }
      if (v > max) {
        max = v;
        maxAt = i;
      }
    }
    if (minAt < 0) continue;
    out[2 * c] = minAt <= maxAt ? min : max;
    // A column of one value is one point.
    if (min !== max) out[2 * c + 1] = minAt <= maxAt ? max : min;
  }
  return out;
}

/**
 * The path of a line series for a chart (a `paths` builder of uPlot): the
 * points from `idx0` to `idx1` at whole canvas pixels, joined, nulls spanned.
 * A point is left out when the lines through the others draw it anyway: at the
 * pixel of the point before it, or amid two neighbours on its level, or amid
 * two neighbours in its pixel column below and above it. A thinned line has
 * long level stretches (a full throttle, a wheel held straight): drawn from
 * their ends, they take a fraction of the time.
 */
export function thinPath(u, seriesIdx, idx0, idx1) {
  const xs = u.data[0];
  const ys = u.data[seriesIdx];
  const sx = u.scales.x;
  const sy = u.scales[u.series[seriesIdx].scale];
  const { left, top, width, height } = u.bbox;
  const kx = width / (sx.max - sx.min);
  const ky = height / (sy.max - sy.min);
  const stroke = new Path2D();
  // The last point drawn (a), and the point after it (b), drawn once it proves needed.
  let drawn = 0;
  let ax = 0;
  let ay = 0;
  let bx = 0;
  let by = 0;
  let held = false;
  const draw = (x, y) => {
    if (drawn++) stroke.lineTo(x, y);
    else stroke.moveTo(x, y);
    ax = x;
    ay = y;
  };
  for (let i = idx0; i <= idx1; i++) {
    const v = ys[i];
    if (v === null || v === undefined) continue;
    const x = Math.round(left + (xs[i] - sx.min) * kx);
    const y = Math.round(top + height - (v - sy.min) * ky);
    if (held) {
      if (x === bx && y === by) continue;
      const level = drawn && ay === by && by === y;
      const column = drawn && ax === bx && bx === x && (ay - by) * (y - by) <= 0;
      if (!level && !column) draw(bx, by);
    }
    bx = x;
    by = y;
    held = true;
  }
  if (held) draw(bx, by);
  return { stroke, fill: null, clip: null, band: null, gaps: null, flags: 1 };
}
