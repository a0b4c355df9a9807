// SPDX-License-Identifier: MIT
// Opening a recording (.ibt) in the page: sesscan runs in a worker with a progress bar, its
// progress lines and a Cancel button; the session document then opens as a document from a file
// does. From a lap of that session, runpick makes the lap document. Errors show the tool's own
// line and what it means. Both documents can be saved with exactly the bytes the tools write.
import { h } from './dom.js';
import { runTool, toolsModule } from './tool-run.js';
import { DocumentBytes, MAX_TEXT, saveBlob, sizeText } from './downloads.js';
import { ERROR_HELP, errorKind, errorLine } from './error-help.js';

const DOCUMENT_EXT = /\.(json|out|txt)$/i;
const BLANK = new Set([0x20, 0x09, 0x0a, 0x0d, 0xef, 0xbb, 0xbf]);
const NOT_FOUND = /^Lap -?\d+ not found or invalid\. Available laps:$/;
const LISTED = /^ {2}Lap (-?\d+): (\d+\.\d{3})s$/;
// runpick never gives a lap a negative number: asking for one lists every lap it can extract.
const LIST_ALL = '-1';

/**
 * Whether a chosen file is a recording rather than a document: a document's name ends in .json,
 * .out or .txt, or its text begins with "{" (a recording begins with its binary header).
 */
export async function isRecording(file) {
  if (DOCUMENT_EXT.test(file.name)) return false;
  let head;
  try {
    head = new Uint8Array(await file.slice(0, 256).arrayBuffer());
  } catch {
    // Unreadable: the run reports why, in the tool's words.
    return true;
  }
  const first = head.find((b) => !BLANK.has(b));
  return first !== 0x7b;
}

/** The recording's name without ".ibt": the stem of the documents' file names. */
const stem = (name) => name.replace(/\.ibt$/i, '');
/** The path argument for a file name the tools would otherwise take for an option. */
const pathArg = (name) => (name.startsWith('-') ? `./${name}` : name);

/** Parses runpick's listing of the laps it can extract; null when `stderr` holds none. */
export function parseListing(stderr) {
  const lines = stderr.split('\n');
  const at = lines.findIndex((l) => NOT_FOUND.test(l));
  if (at < 0) return null;
  const laps = [];
  for (const l of lines.slice(at + 1)) {
    const m = LISTED.exec(l);
    if (m) laps.push({ lapNumber: Number(m[1]), seconds: m[2] });
  }
  return laps;
}

/**
 * Whether runpick extracts lap `i` of a session document, given runpick's listing of the
 * recording (null while it is not known, `{ failed }` when it could not be had). runpick finds
 * the same laps as sesscan, except the lap still running when the recording ended, which sesscan
 * closes at the last sample and lists last; of laps with the same number it extracts the first.
 */
export function extraction(laps, listing, i) {
  if (!listing) return { pending: true };
  const n = laps[i].lap_number;
  const known =
    listing.failed === undefined && listing.every((l, k) => laps[k]?.lap_number === l.lapNumber);
  if (!known) return { ok: true };
  if (i >= listing.length)
    return {
      why:
        `Lap ${n} was still running when the recording ended. runpick makes lap documents only ` +
        'of laps that the next lap closed; the session document lists this one up to its last sample.',
    };
  const first = laps.findIndex((l) => l.lap_number === n);
  if (first !== i)
    return {
      why:
        `The session has two laps numbered ${n}; runpick makes the lap document of the first ` +
        `(number ${first + 1} in the laps table), not of this one.`,
    };
  return { ok: true };
}

/**
 * How far a run is, from the recording's read offset and the lines the tool prints. Both tools
 * first read every record to find the laps; then sesscan prints a line per valid lap it has
 * extracted ("Found {laps} laps ({valid} valid)" says how many), and runpick reads its lap.
 */
export function runProgress(tool, size) {
  const finding = tool === 'sesscan' ? 0.6 : 0.9;
  let found = false;
  return {
    read: (offset) => (found ? 0 : (finding * offset) / Math.max(1, size)),
    line(stderr) {
      if (/^(Track outline generated|Output written|Extracting Lap)/m.test(stderr)) return 0.97;
      const counts = /^Found \d+ laps \((\d+) valid\)$/m.exec(stderr);
      if (!counts) return 0;
      found = true;
      const laps = stderr.match(/^ {2}Lap -?\d+: /gm)?.length ?? 0;
      return finding + ((0.97 - finding) * laps) / Math.max(1, Number(counts[1]));
    },
  };
}

export class Recordings {
  /**
   * @param {object} page what the page offers: openText(name, size, getText, extra) opens a
   *   document and gives its entry (null when it fails); show(entry) shows an open one;
   *   setStatus(text, kind); idle() puts the page back into its state before a run.
   */
  constructor(page) {
    this.page = page;
    this.queue = Promise.resolve();
    this.generation = 0;
    this.waiting = 0;
    this.current = null;
    this.panel = h('section', {
      id: 'run-panel',
      class: 'run-panel',
      role: 'dialog',
      'aria-live': 'polite',
      hidden: true,
    });
    document.body.append(this.panel);
    // Compiled while the page waits for a file, so that opening one starts at once.
    (window.requestIdleCallback ?? setTimeout)(() => toolsModule().catch(() => {}));
  }

  /** Queues the opening of a recording; recordings open one after the other. */
  open(file) {
    this.enqueue(() => this.openNow(file));
  }

  enqueue(job) {
    const generation = this.generation;
    this.waiting++;
    this.queue = this.queue.then(async () => {
      this.waiting--;
      if (generation === this.generation) await job();
    });
  }

  async openNow(file) {
    const name = file.name;
    const t0 = performance.now();
    const saveName = `${stem(name)}.session.json`;
    const res = await this.run({
      title: `Opening ${name} (${sizeText(file.size)})`,
      tool: 'sesscan',
      args: [pathArg(name), '--output', pathArg(saveName)],
      file,
      stream: 'file',
    });
    if (!res) return;
    const t1 = performance.now();
    const recording = { file, name, listing: null, lapDocs: new Map(), views: new Set() };
    const entry = await this.showDocument(res.bytes, name, {
      recording,
      bytes: res.bytes,
      saveName,
      saveLabel: 'Save session document',
    });
    if (!entry) {
      if (this.panel.dataset.state !== 'too-large') return;
      // Saved from here, or from any lap document of the recording.
      recording.session = { bytes: res.bytes, saveName };
      this.offerLaps(recording);
      return;
    }
    const t2 = performance.now();
    this.page.setSummary(
      entry,
      `${name} (${sizeText(file.size)}): ${entry.doc.laps.length} laps, analysed in ` +
        `${((t1 - t0) / 1000).toFixed(2)} s, shown in ${((t2 - t1) / 1000).toFixed(2)} s`,
    );
    performance.measure('recording-opened', {
      start: t0,
      end: t2,
      detail: {
        name,
        size: file.size,
        runMs: t1 - t0,
        documentBytes: res.bytes.size,
        moduleMemoryBytes: res.worker.memoryBytes,
        workerRunMs: res.worker.runMs,
        workerReadMs: res.worker.readMs,
        readAhead: res.worker.suspending,
      },
    });
    if (entry.doc.laps.length) this.listLaps(recording);
  }

  /** Opens a document the tools wrote, or offers it for saving when it is too long to show. */
  async showDocument(bytes, name, extra) {
    if (!bytes.fits()) {
      this.showPanel('too-large', [
        h('h2', null, `${extra.saveName}: ${sizeText(bytes.size)}`),
        h(
          'p',
          { class: 'run-message' },
          `The document is ready, but it is too long to show in a browser, which holds at most ` +
            `${MAX_TEXT.toLocaleString('en')} characters in one text (about four hours of ` +
            `recording); this one has ${bytes.size.toLocaleString('en')} bytes. Save it as a file.`,
        ),
        this.buttons(
          h(
            'button',
            { class: 'save-document', onclick: () => saveBlob(bytes.blob(), extra.saveName) },
            `Save ${extra.saveName}`,
          ),
          this.closeButton(),
        ),
      ]);
      this.page.setStatus(`${name}: the document is too long to show; it can be saved`, 'error');
      this.page.idle();
      return null;
    }
    this.hidePanel();
    const entry = await this.page.openText(name, bytes.size, async () => bytes.text(), extra);
    // Shown: from now on the bytes serve only for saving.
    bytes.keepForSaving();
    return entry;
  }

  /**
   * Runs a tool in the panel. Gives { bytes, stderr } when it exits with status 0; shows the
   * error (and gives null) otherwise. `stream` is where the document comes: 'file' or 'stdout'.
   */
  async run({ title, tool, args, file, stream, onNotFound }) {
    const bar = h('progress', { max: '1000', value: '0' });
    const percent = h('span', { class: 'run-percent' }, '0 %');
    const log = h('pre', { class: 'run-log' });
    this.showPanel('running', [
      h('h2', null, title),
      h('div', { class: 'run-progress' }, bar, percent),
      log,
      this.buttons(h('button', { class: 'run-cancel', onclick: () => this.cancel() }, 'Cancel')),
    ]);
    this.page.setStatus(`${title}…`, 'busy');
    document.body.dataset.state = 'loading';

    const bytes = new DocumentBytes();
    let stderr = '';
    const setProgress = (fraction) => {
      const v = Math.round(Math.min(1, Math.max(0, fraction)) * 1000);
      if (v <= Number(bar.value)) return;
      bar.value = String(v);
      percent.textContent = `${Math.floor(v / 10)} %`;
    };
    const progress = runProgress(tool, file.size);
    this.current = runTool(tool, args, file, {
      onStderr: (text) => {
        stderr += text;
        log.textContent += text;
        log.scrollTop = log.scrollHeight;
        setProgress(progress.line(stderr));
      },
      onRead: (offset) => setProgress(progress.read(offset)),
      onChunk: (s, buffer) => {
        if (s === stream) bytes.add(buffer);
      },
    });
    const result = await this.current.done;
    this.current = null;
    if (result.cancelled) return null;
    if (result.code === 0) {
      setProgress(1);
      return { bytes, stderr, worker: result };
    }
    const listing = parseListing(stderr);
    if (result.code === 1 && listing && onNotFound) {
      onNotFound(stderr, listing);
      return null;
    }
    this.showError(title, stderr, result.crash);
    return null;
  }

  showError(title, stderr, crash) {
    const line = crash ? null : errorLine(stderr);
    const kind = crash ? 'Crash' : line ? errorKind(line) : 'Other';
    const help = ERROR_HELP[kind];
    const shown =
      line ?? (crash ? `The analysis stopped: ${crash}` : stderr.trim().split('\n').pop());
    this.showPanel('error', [
      h('h2', null, title),
      stderr && line
        ? h('pre', { class: 'run-log' }, stderr.slice(0, stderr.lastIndexOf(line)))
        : null,
      h(
        'div',
        { class: 'run-error', dataset: { kind } },
        h('pre', { class: 'error-line' }, shown || 'The tool stopped without a message.'),
        h('h3', null, help.title),
        h('p', { class: 'error-means' }, help.means),
        h('p', { class: 'error-try' }, h('b', null, 'What to try: '), help.tryThis),
      ),
      this.buttons(this.closeButton()),
    ]);
    this.page.setStatus(`${title}: ${shown}`, 'error');
    document.body.dataset.state = 'error';
  }

  cancel() {
    this.generation++;
    const dropped = this.waiting;
    this.current?.cancel();
    this.showPanel('cancelled', [
      h(
        'p',
        { class: 'run-message' },
        `Cancelled${dropped ? `, with ${dropped} more waiting` : ''}. Nothing was kept.`,
      ),
      this.buttons(this.closeButton()),
    ]);
    this.page.setStatus('Cancelled.');
    this.page.idle();
  }

  /** Finds, in the background, which laps runpick can extract. */
  async listLaps(recording) {
    const run = runTool('runpick', [pathArg(recording.name), LIST_ALL], recording.file, {
      onStderr: (text) => (stderr += text),
    });
    let stderr = '';
    const result = await run.done;
    recording.listing = (result.code === 1 && parseListing(stderr)) || { failed: true };
    for (const render of recording.views) render();
  }

  /** Below the offer to save a session too long to show: its laps, as lap documents. */
  async offerLaps(recording) {
    const laps = h('div', { class: 'run-buttons' }, h('span', { class: 'hint' }, 'finding laps…'));
    this.panel.append(laps);
    await this.listLaps(recording);
    const listing = recording.listing;
    if (!laps.isConnected || listing.failed) return laps.remove();
    laps.replaceChildren(
      h('span', null, listing.length ? 'Lap documents:' : 'runpick finds no lap to extract.'),
      ...this.lapButtons({ recording }, listing),
    );
  }

  lapButtons(entry, listing) {
    return listing.map((l) =>
      h(
        'button',
        {
          class: 'available-lap',
          dataset: { lap: String(l.lapNumber) },
          onclick: () => this.lapDocument(entry, l.lapNumber),
        },
        `Lap ${l.lapNumber} (${l.seconds} s)`,
      ),
    );
  }

  /** The button for the lap document of lap `i`, or why runpick does not make one. */
  lapActions(el, entry, i) {
    const rec = entry.recording;
    el.replaceChildren();
    if (!rec) return;
    const render = () => {
      rec.views.delete(render);
      if (el.isConnected && el.dataset.lap === String(i)) this.lapActions(el, entry, i);
    };
    el.dataset.lap = String(i);
    const laps = entry.doc.laps;
    const verdict = extraction(laps, rec.listing, i);
    const n = laps[i].lap_number;
    el.dataset.extract = verdict.ok ? 'yes' : verdict.pending ? 'pending' : 'no';
    if (verdict.pending) {
      rec.views.add(render);
      el.append(
        h('button', { class: 'lap-document', disabled: true }, 'Lap document'),
        h('span', { class: 'hint' }, 'finding the laps runpick extracts…'),
      );
    } else if (verdict.ok) {
      el.append(
        h(
          'button',
          {
            class: 'lap-document',
            title: `Run runpick on lap ${n} and open its lap document`,
            onclick: () => this.lapDocument(entry, n),
          },
          rec.lapDocs.has(n) ? `Show lap document ${n}` : 'Lap document',
        ),
      );
    } else {
      el.append(h('span', { class: 'no-lap-document' }, verdict.why));
    }
  }

  /** Runs runpick for lap `n` of the recording behind `entry`, and opens its lap document. */
  lapDocument(entry, n) {
    const rec = entry.recording;
    const open = rec.lapDocs.get(n);
    if (open) {
      this.page.show(open);
      return;
    }
    this.enqueue(async () => {
      const title = `Lap ${n} of ${rec.name}`;
      const res = await this.run({
        title,
        tool: 'runpick',
        args: [pathArg(rec.name), String(n)],
        file: rec.file,
        stream: 'stdout',
        onNotFound: (stderr, listing) => this.showNotFound(title, stderr, listing, entry),
      });
      if (!res) return;
      const saveName = `${stem(rec.name)}.lap-${n}.json`;
      const lap = await this.showDocument(res.bytes, `${rec.name} lap ${n}`, {
        bytes: res.bytes,
        saveName,
        saveLabel: 'Save lap document',
        session: rec.session,
      });
      if (lap) rec.lapDocs.set(n, lap);
    });
  }

  /** runpick's answer for a lap it does not extract, with the laps it does as buttons. */
  showNotFound(title, stderr, listing, entry) {
    this.showPanel('not-found', [
      h('h2', null, title),
      h('pre', { class: 'run-log' }, stderr),
      h(
        'p',
        { class: 'run-message' },
        listing.length
          ? 'runpick makes lap documents of these laps:'
          : 'runpick finds no lap in this recording that it can extract.',
      ),
      this.buttons(...this.lapButtons(entry, listing), this.closeButton()),
    ]);
    this.page.setStatus(`${title}: not a lap runpick extracts`, 'error');
    document.body.dataset.state = 'error';
  }

  /** The Save button of a document the page made from a recording; null for other documents. */
  docActions(entry) {
    if (!entry.bytes) return null;
    return h(
      'div',
      { class: 'doc-actions' },
      h(
        'button',
        {
          class: 'save-document',
          title: `Save the document as ${entry.saveName}, exactly as the command-line tool writes it`,
          onclick: () => saveBlob(entry.bytes.blob(), entry.saveName),
        },
        entry.saveLabel,
      ),
      h('span', { class: 'hint' }, `${entry.saveName}, ${sizeText(entry.bytes.size)}`),
      // The session of a lap document, when it was too long to show.
      entry.session
        ? h(
            'button',
            {
              class: 'save-session',
              onclick: () => saveBlob(entry.session.bytes.blob(), entry.session.saveName),
            },
            `Save ${entry.session.saveName} (${sizeText(entry.session.bytes.size)})`,
          )
        : null,
    );
  }

  buttons(...children) {
    return h('div', { class: 'run-buttons' }, ...children);
  }

  closeButton() {
    return h('button', { class: 'run-close', onclick: () => this.hidePanel() }, 'Close');
  }

  showPanel(state, children) {
    this.panel.dataset.state = state;
    this.panel.replaceChildren(...children.filter(Boolean));
    this.panel.hidden = false;
  }

  hidePanel() {
    this.panel.hidden = true;
    this.panel.dataset.state = 'closed';
  }
}
