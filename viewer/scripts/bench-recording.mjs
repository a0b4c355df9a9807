#!/usr/bin/env node
// SPDX-License-Identifier: MIT
/* global document */
// Benchmark of recordings opened in the page, beside the native tool (not a test: it prints
// figures). Needs the native build (build/release: sesscan and ibtgen), the built page, and for
// the WASI figure the WebAssembly build (build/wasm) with tools/wasi-run.
//
//   node scripts/bench-recording.mjs [--minutes 60 (0: none)] [--long-minutes 960] [--work DIR]
//
// - a recording of --minutes (with GPS) made by ibtgen: native sesscan, the WASI module under
//   Node, and the page in headless Chromium from file chosen to session drawn; the memory of the
//   page's renderer process (which runs the worker; found through the browser's own process
//   accounting, read from /proc) while the tool runs, beyond the document's bytes; the saved document's hash against the native one;
// - with --long-minutes: a recording that long, whose document is too long to show: the page
//   offers it for saving, and the saved file's hash is compared with the native document's.
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { launch, openPage, viewerDir } from '../test/browser.mjs';

const { values: opt } = parseArgs({
  options: {
    minutes: { type: 'string', default: '60' },
    'long-minutes': { type: 'string' },
    work: { type: 'string', default: join(viewerDir, '../build/bench-recording') },
  },
});
const root = resolve(viewerDir, '..');
const ibtgen = join(root, 'build/release/tools/ibtgen');
const sesscan = join(root, 'build/release/src/sesscan');
const runpick = join(root, 'build/release/src/runpick');
const wasiRun = join(root, 'tools/wasi-run');
const sesscanWasm = join(root, 'build/wasm/src/sesscan.wasm');
for (const f of [ibtgen, sesscan, join(viewerDir, 'dist/index.html')])
  if (!existsSync(f)) throw new Error(`${f} is missing: build it first`);
mkdirSync(opt.work, { recursive: true });

const mb = (b) => `${(b / 1e6).toFixed(1)} MB`;
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;

function hashFile(path) {
  return new Promise((done, fail) => {
    const h = createHash('sha256');
    createReadStream(path)
      .on('data', (d) => h.update(d))
      .on('end', () => done(h.digest('hex')))
      .on('error', fail);
  });
}

function recording(minutes) {
  const path = join(opt.work, `recording-${minutes}min.ibt`);
  if (!existsSync(path))
    execFileSync(ibtgen, ['--minutes', minutes, '--gps', '--out', path], { stdio: 'ignore' });
  return path;
}

/** Best wall time of `runs` runs of a command. */
function timed(cmd, args, runs = 3) {
  let best = Infinity;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = spawnSync(cmd, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')}: ${r.stderr}`);
    best = Math.min(best, performance.now() - t0);
  }
  return best;
}

/** The renderer processes of the browser, from its own process accounting. */
async function rendererPids(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
}
function rss(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) total += Number(m[1]) * 1024;
    } catch {
      // the process has ended
    }
  }
  return total;
}

/** Opens a recording in a fresh page; gives the times, memory and the saved document's hash. */
async function openInPage(context, path, tooLarge, then = async () => null) {
  const cdp = await context.browser().newBrowserCDPSession();
  const { page, errors } = await openPage(context);
  // Every renderer of the browser: the page's runs its workers too; the others stay idle.
  const pids = await rendererPids(cdp);
  await page.waitForTimeout(500);
  const base = rss(pids);
  // The renderers' memory every 20 ms, against the time since the file was chosen.
  const samples = [];
  const t0 = performance.now();
  const sampler = setInterval(() => samples.push([performance.now() - t0, rss(pids)]), 20);
  await page.setInputFiles('#file-input', [path]);
  // The run ends when the panel leaves its running state (it shows the document or the offer).
  await page.waitForFunction(
    () => {
      const p = document.getElementById('run-panel');
      return p && p.dataset.state !== 'running';
    },
    null,
    { timeout: 3600000, polling: 10 },
  );
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, {
    timeout: 600000,
  });
  const drawn = performance.now() - t0;
  clearInterval(sampler);
  const measure = await page.evaluate(() => {
    const m = performance.getEntriesByName('recording-opened')[0];
    return m ? { ...m.detail, totalMs: m.duration } : null;
  });
  // While the tool ran: up to the end of the run as the page saw it (else all of it).
  const runEnd = measure?.runMs ?? drawn;
  const peak = Math.max(base, ...samples.filter(([t]) => t <= runEnd).map(([, v]) => v));
  const selector = tooLarge ? '#run-panel .save-document' : '.doc-header .save-document';
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const saved = join(opt.work, `page-${dl.suggestedFilename()}`);
  const t1 = performance.now();
  await dl.saveAs(saved);
  const saveMs = performance.now() - t1;
  const panel = await page.getAttribute('#run-panel', 'data-state');
  const after = await then(page);
  await page.close();
  if (errors.length) throw errors[0];
  return { runEnd, drawn, base, peak, measure, saved, saveMs, panel, after };
}

const { context, close } = await launch();
try {
  if (opt.minutes !== '0') await hourBench();
  if (opt['long-minutes']) await longBench();
} finally {
  await close();
}

async function hourBench() {
  const path = recording(opt.minutes);
  console.log(`recording: ${opt.minutes} minutes, ${mb(statSync(path).size)}`);
  const native = join(opt.work, 'native.session.json');
  const nativeMs = timed(sesscan, [path, '--output', native, '--quiet']);
  const nativeHash = await hashFile(native);
  console.log(`native sesscan: ${s(nativeMs)} (best of 3), document ${mb(statSync(native).size)}`);
  if (existsSync(sesscanWasm) && existsSync(wasiRun)) {
    const out = join(opt.work, 'wasi.session.json');
    // tools/wasi-run gives the module the current folder: relative paths.
    const wasiMs = timed(process.execPath, [
      wasiRun,
      sesscanWasm,
      path,
      '--output',
      out,
      '--quiet',
    ]);
    const same = (await hashFile(out)) === nativeHash;
    console.log(
      `WASI sesscan.wasm under Node: ${s(wasiMs)} (best of 3), ${(wasiMs / nativeMs).toFixed(2)}x native; document ${same ? 'identical' : 'DIFFERS'}`,
    );
  }
  const r = await openInPage(context, path, false);
  const same = (await hashFile(r.saved)) === nativeHash;
  const doc = r.measure.documentBytes;
  console.log(
    `page: file chosen to session drawn ${s(r.measure.totalMs)} (seen from outside ${s(r.drawn)}; ` +
      `the run in the worker ${s(r.runEnd)}); ` +
      `saved document ${same ? 'identical to native' : 'DIFFERS from native'}`,
  );
  const m = r.measure;
  console.log(
    `  in the page: worker ${s(m.workerRunMs)} (reading the file ${s(m.workerReadMs)}` +
      `${m.readAhead ? ', read ahead while the tool works' : ', one slice at a time'}), ` +
      `then document to session drawn ${s(m.totalMs - m.runMs)}`,
  );
  console.log(
    `page memory while the tool ran: renderer ${mb(r.base)} before, peak ${mb(r.peak)}: ` +
      `${mb(r.peak - r.base)} more, ${mb(r.peak - r.base - doc)} beyond the document's ${mb(doc)}; ` +
      `the module's memory ${mb(r.measure.moduleMemoryBytes)}`,
  );
}

async function longBench() {
  const long = recording(opt['long-minutes']);
  console.log(`long recording: ${opt['long-minutes']} minutes, ${mb(statSync(long).size)}`);
  const nativeLong = join(opt.work, 'native-long.session.json');
  const t0 = performance.now();
  execFileSync(sesscan, [long, '--output', nativeLong, '--quiet']);
  const longNativeMs = performance.now() - t0;
  const longHash = await hashFile(nativeLong);
  console.log(`native sesscan: ${s(longNativeMs)}, document ${mb(statSync(nativeLong).size)}`);
  // A lap of it, from the laps offered beside the session too long to show.
  const lapOf = async (page) => {
    await page.click('#run-panel .available-lap >> nth=1');
    await page.waitForFunction(() => document.body.dataset.kind === 'lap', null, {
      timeout: 600000,
    });
    const [dl] = await Promise.all([
      page.waitForEvent('download'),
      page.click('.doc-header .save-document'),
    ]);
    const saved = join(opt.work, `page-${dl.suggestedFilename()}`);
    await dl.saveAs(saved);
    const n = /lap-(\d+)\.json$/.exec(saved)[1];
    const native = execFileSync(runpick, [long, n], {
      stdio: ['ignore', 'pipe', 'ignore'],
      maxBuffer: 1 << 30,
    });
    return { n, same: readFileSync(saved).equals(native) };
  };
  const l = await openInPage(context, long, true, lapOf);
  const sameLong = (await hashFile(l.saved)) === longHash;
  console.log(
    `page: ${l.panel === 'too-large' ? 'offered for saving (too long to show)' : `panel ${l.panel}`} after ${s(l.runEnd)}, ` +
      `saved in ${s(l.saveMs)}: ${sameLong ? 'identical to native' : 'DIFFERS from native'}; ` +
      `renderer memory ${mb(l.peak - l.base)} more at its peak`,
  );
  console.log(
    `  its lap ${l.after.n} as a lap document: ` +
      `${l.after.same ? 'identical to native runpick' : 'DIFFERS from native runpick'}`,
  );
}
