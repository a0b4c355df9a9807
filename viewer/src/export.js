// SPDX-License-Identifier: MIT
// Export of what the page shows: the traces, map and g-g diagram as one PNG
// picture, and tables as CSV files, handed to the browser as downloads.
import { saveBlob } from './downloads.js';

/** One CSV field: quoted when it holds a comma, a quote or a line break. */
function field(v) {
  const s = v === null || v === undefined ? '' : String(v);
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/** Rows (arrays of values, the header first) as CSV text, lines ended by CR LF. */
export function csvText(rows) {
  return rows.map((r) => r.map(field).join(',')).join('\r\n') + '\r\n';
}

/** Downloads rows as a CSV file. */
export function downloadCsv(name, rows) {
  saveBlob(new Blob([csvText(rows)], { type: 'text/csv' }), name);
}

/** A file name made of `parts`, without characters that file systems refuse. */
export function fileName(...parts) {
  return parts
    .filter(Boolean)
    .join('-')
    .replace(/\.json(?=-|$)/gi, '')
    .replace(/[\\/:*?"<>|\s]+/g, '_');
}

/**
 * The canvases and captions inside `root` drawn onto one picture, as they lie
 * on the page, on a white ground: a PNG blob.
 */
export async function viewPicture(root) {
  const box = root.getBoundingClientRect();
  const dpr = window.devicePixelRatio || 1;
  const out = document.createElement('canvas');
  out.width = Math.round(box.width * dpr);
  out.height = Math.round(box.height * dpr);
  const ctx = out.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, out.width, out.height);
  ctx.scale(dpr, dpr);
  for (const c of root.querySelectorAll('canvas')) {
    const r = c.getBoundingClientRect();
    if (!r.width || !r.height) continue;
    ctx.drawImage(c, r.left - box.left, r.top - box.top, r.width, r.height);
  }
  // The captions and legends are page text: written as they read.
  ctx.fillStyle = '#222';
  ctx.textBaseline = 'top';
  ctx.font = '12px sans-serif';
  for (const el of root.querySelectorAll(
    '.chart-caption, .lap-legend, .map-legend, .gg-head, .readout-at',
  )) {
    const r = el.getBoundingClientRect();
    if (!r.width) continue;
    const text = [...el.childNodes]
      .map((n) => n.textContent.replace(/\s+/g, ' ').trim())
      .filter(Boolean)
      .join('   ');
    ctx.fillText(text, r.left - box.left, r.top - box.top);
  }
  return new Promise((resolve) => out.toBlob(resolve, 'image/png'));
}
