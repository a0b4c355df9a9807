// SPDX-License-Identifier: MIT
// Small helpers for building elements.
function fill(el, attrs, children) {
  if (attrs) {
    for (const [k, v] of Object.entries(attrs)) {
      if (v === undefined || v === null || v === false) continue;
      if (k === 'class') el.setAttribute('class', v);
      else if (k === 'dataset') Object.assign(el.dataset, v);
      else if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
      else if (k === 'text') el.textContent = v;
      else el.setAttribute(k, v === true ? '' : v);
    }
  }
  for (const c of children.flat()) {
    if (c === null || c === undefined || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return el;
}

/** An HTML element with attributes (`class`, `dataset`, `on...` listeners, `text`) and children. */
export function h(tag, attrs, ...children) {
  return fill(document.createElement(tag), attrs, children);
}

/** An SVG element, built as `h` builds an HTML one. */
export function svg(tag, attrs, ...children) {
  return fill(document.createElementNS('http://www.w3.org/2000/svg', tag), attrs, children);
}

/**
 * A data table in its scrolling box: `heads` are the header cells (text or `th` elements),
 * `rows` the body's rows.
 */
export function dataTable(id, heads, rows) {
  const th = heads.map((t) => (t instanceof Node ? t : h('th', null, t)));
  return h(
    'div',
    { class: 'table-scroll' },
    h('table', { id, class: 'data' }, h('thead', null, h('tr', null, th)), h('tbody', null, rows)),
  );
}

/** A table cell that shows `text` and keeps the document's own value in data-raw. */
export function cell(text, raw, attrs = {}) {
  const td = h('td', attrs, text);
  if (raw !== undefined) td.dataset.raw = JSON.stringify(raw);
  if (raw !== undefined && attrs.title === undefined)
    td.title = `document value: ${JSON.stringify(raw)}`;
  return td;
}

/**
 * One item of a document header: a label and a value that keeps the document's
 * own value in data-raw. With `title`, the item explains itself in a tooltip
 * instead of showing the document value.
 */
export function headerItem(label, value, raw, key, title) {
  return h(
    'div',
    { class: 'item', dataset: { key }, title },
    h('span', { class: 'label' }, label),
    h(
      'span',
      {
        class: 'value',
        title: title ? undefined : `document value: ${JSON.stringify(raw)}`,
        dataset: { raw: JSON.stringify(raw) },
      },
      value,
    ),
  );
}
