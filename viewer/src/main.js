// SPDX-License-Identifier: MIT
import 'uplot/dist/uPlot.min.css';
import './style.css';
import { h } from './dom.js';
import { parseDocument } from './doc.js';
import { SessionView } from './session-view.js';
import { LapView } from './lap-view.js';
import { Recordings, isRecording } from './recording.js';

// What the user chose in each open document's view (lap, reference, zoom), kept
// here rather than on the shared entries so that coming back to a document
// shows it as it was left.
const state = { docs: [], current: null, view: null, viewStates: new WeakMap() };
const input = document.getElementById('file-input');
const docSelect = document.getElementById('doc-select');
const status = document.getElementById('status');
const main = document.getElementById('main');
const dropHint = document.getElementById('drop-overlay');

/** The status line of each document, as it was when it opened. */
const summaries = new WeakMap();

const nextFrame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));

function setStatus(text, kind = 'info') {
  status.textContent = text;
  status.dataset.kind = kind;
}

function sizeText(bytes) {
  return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${(bytes / 1e3).toFixed(1)} kB`;
}

function show(i) {
  if (state.view) state.view.destroy();
  state.view = null;
  state.current = i;
  docSelect.value = String(i);
  const entry = state.docs[i];
  main.replaceChildren();
  const library = {
    entries: state.docs,
    self: i,
    docActions: (entry) => recordings.docActions(entry),
    lapActions: (el, entry, lap) => recordings.lapActions(el, entry, lap),
  };
  if (!state.viewStates.has(entry)) state.viewStates.set(entry, {});
  const saved = state.viewStates.get(entry);
  state.view =
    entry.kind === 'session'
      ? new SessionView(main, entry.doc, library, saved)
      : new LapView(main, entry.doc, library, saved);
  document.body.dataset.kind = entry.kind;
  if (summaries.has(entry)) setStatus(summaries.get(entry));
  document.title = `${entry.name} — telemetry viewer`;
}

/**
 * Reads, recognises and shows one document; `getText` supplies its text, `extra` goes into its
 * entry. Gives the entry, or null when the text is not a document.
 */
async function open(name, size, getText, extra = {}) {
  // The same file opened again is shown, not added a second time.
  const again = state.docs.findIndex((d) => d.name === name && d.size === size);
  if (again >= 0) {
    show(again);
    setStatus(`${name} is already open.`);
    document.body.dataset.state = 'ready';
    return state.docs[again];
  }
  setStatus(`Opening ${name} (${sizeText(size)})…`, 'busy');
  document.body.dataset.state = 'loading';
  await nextFrame();
  const t0 = performance.now();
  let parsed;
  try {
    const text = await getText();
    const t1 = performance.now();
    parsed = parseDocument(text);
    const t2 = performance.now();
    const entry = { name, size, ...parsed, ...extra };
    state.docs.push(entry);
    docSelect.append(
      h('option', { value: String(state.docs.length - 1) }, `${name} (${entry.kind})`),
    );
    docSelect.hidden = state.docs.length < 2;
    show(state.docs.length - 1);
    await nextFrame();
    const t3 = performance.now();
    const timing = { readMs: t1 - t0, parseMs: t2 - t1, renderMs: t3 - t2, totalMs: t3 - t0 };
    // The time to open, for whoever measures the page (the Performance API's entries).
    performance.measure('document opened', { start: t0, end: t3, detail: timing });
    const what =
      entry.kind === 'session'
        ? `session document, ${entry.doc.laps.length} laps`
        : `lap document, ${entry.doc.telemetrySamples.length} samples`;
    summaries.set(
      entry,
      `${name} (${sizeText(size)}): ${what}, opened in ${(timing.totalMs / 1000).toFixed(2)} s (read ${(timing.readMs / 1000).toFixed(2)} s, parse ${(timing.parseMs / 1000).toFixed(2)} s, draw ${(timing.renderMs / 1000).toFixed(2)} s)`,
    );
    setStatus(summaries.get(entry));
    document.body.dataset.state = 'ready';
    return entry;
  } catch (e) {
    setStatus(`${name}: ${e.message}`, 'error');
    document.body.dataset.state = 'error';
    return null;
  }
}

const recordings = new Recordings({
  openText: open,
  show: (entry) => show(state.docs.indexOf(entry)),
  setStatus,
  setSummary: (entry, text) => {
    summaries.set(entry, text);
    setStatus(text);
  },
  idle: () => {
    document.body.dataset.state = state.docs.length ? 'ready' : 'empty';
    if (state.current !== null) setStatus(summaries.get(state.docs[state.current]));
  },
});

async function openFiles(files) {
  // Reading the bytes and decoding them in one go is a little faster than file.text() for large files.
  for (const file of files) {
    if (await isRecording(file)) recordings.open(file);
    else
      await open(file.name, file.size, async () =>
        new TextDecoder().decode(await file.arrayBuffer()),
      );
  }
}

input.addEventListener('change', () => {
  const files = [...input.files];
  input.value = '';
  openFiles(files);
});
document.getElementById('open-button').addEventListener('click', () => input.click());
docSelect.addEventListener('change', () => show(Number(docSelect.value)));

let dragDepth = 0;
window.addEventListener('dragenter', (e) => {
  e.preventDefault();
  dragDepth++;
  dropHint.hidden = false;
});
window.addEventListener('dragleave', () => {
  if (--dragDepth <= 0) {
    dragDepth = 0;
    dropHint.hidden = true;
  }
});
window.addEventListener('dragover', (e) => e.preventDefault());
window.addEventListener('drop', (e) => {
  e.preventDefault();
  dragDepth = 0;
  dropHint.hidden = true;
  const files = [...(e.dataTransfer?.files || [])];
  if (files.length) openFiles(files);
});

// Documents embedded in the page (the demo page carries them this way).
(async () => {
  for (const el of document.querySelectorAll('script.preloaded-document')) {
    const text = el.textContent;
    await open(el.dataset.name || 'document', text.length, async () => text);
  }
  if (!state.docs.length) document.body.dataset.state = 'empty';
})();
