// SPDX-License-Identifier: MIT
// Recordings opened in the page: the documents saved from it are the tools' own bytes, the laps
// offered for a lap document are the ones runpick extracts, and bad input ends in a clear
// message, with the page still working and nothing sent anywhere.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, openSync, readFileSync, writeFileSync, writeSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { examplesDir, launch, openPage, screenshot, viewerDir, workDir } from './browser.mjs';

const EOF_LINE = 'Error: Error { kind: UnexpectedEof, message: "failed to fill whole buffer" }';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser.close());

const recordingsDir = () => join(examplesDir(), '../recordings');
const expected = (name, ext) => {
  const data = readFileSync(join(examplesDir(), `${name}.${ext}`));
  return ext.endsWith('.gz') ? gunzipSync(data) : data;
};
/** The example cases: name, tool, recording and the further arguments. */
function cases() {
  return readFileSync(join(examplesDir(), '../cases.txt'), 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => {
      const [name, tool, recording, ...args] = l.split('\t');
      return { name, tool, recording, args };
    });
}

/** A page that records every request leaving the machine (there must be none). */
async function newPage() {
  const opened = await openPage(browser.context);
  opened.outside = [];
  opened.page.on('request', (r) => {
    if (!/^(file|blob|data):/.test(r.url())) opened.outside.push(r.url());
  });
  return opened;
}

/** Chooses files in the page and waits until every run has ended and the page has settled. */
async function choose(page, paths, docsAfter = null) {
  await page.evaluate(() => (document.body.dataset.state = 'chosen'));
  await page.setInputFiles('#file-input', paths);
  await page.waitForFunction(
    (n) =>
      ['ready', 'error', 'empty'].includes(document.body.dataset.state) &&
      document.getElementById('run-panel').dataset.state !== 'running' &&
      (n === null || document.querySelectorAll('#doc-select option').length === n),
    docsAfter,
    { timeout: 180000 },
  );
}

async function download(page, selector) {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const path = join(workDir(), `download-${Date.now()}-${dl.suggestedFilename()}`);
  await dl.saveAs(path);
  return { name: dl.suggestedFilename(), bytes: readFileSync(path) };
}

/** What the page says about a lap for a lap document: 'yes', 'no' (with why) or 'pending'. */
async function extraction(page, index) {
  await page.selectOption('#lap-select', String(index));
  await page.waitForFunction(
    (i) => {
      const el = document.querySelector('.lap-actions');
      return el.dataset.lap === String(i) && el.dataset.extract !== 'pending';
    },
    index,
    { timeout: 60000 },
  );
  return page.getAttribute('.lap-actions', 'data-extract');
}

async function storage(page) {
  return page.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
  }));
}

test('every example recording gives, through the page, exactly the documents of the tools', async () => {
  const all = cases();
  for (const recording of [...new Set(all.map((c) => c.recording))]) {
    const path = join(recordingsDir(), recording);
    if (!existsSync(path)) continue;
    const stem = recording.replace(/\.ibt$/, '');
    const { page, errors, outside } = await newPage();
    await choose(page, [path]);
    assert.equal(await page.getAttribute('body', 'data-kind'), 'session', recording);

    // The session document as `sesscan --output` writes it: standard output's bytes without
    // their last line feed.
    const session = await download(page, '.doc-header .save-document');
    assert.equal(session.name, `${stem}.session.json`);
    const stdout = expected(`${stem}.sesscan`, 'out.gz');
    assert.equal(stdout.at(-1), 0x0a);
    assert.ok(session.bytes.equals(stdout.subarray(0, -1)), `${recording}: session document`);
    const laps = JSON.parse(stdout).laps;

    for (const c of all.filter((c) => c.recording === recording && c.tool === 'runpick')) {
      const status = Number(expected(c.name, 'status'));
      const n = Number(c.args[0]);
      if (status === 0) {
        const index = laps.findIndex((l) => l.lap_number === n);
        assert.equal(await extraction(page, index), 'yes', c.name);
        await page.click('.lap-actions .lap-document');
        await page.waitForFunction(
          () =>
            document.body.dataset.kind === 'lap' &&
            document.body.dataset.state === 'ready' &&
            document.getElementById('run-panel').hidden,
        );
        const lap = await download(page, '.doc-header .save-document');
        assert.equal(lap.name, `${stem}.lap-${n}.json`);
        assert.ok(lap.bytes.equals(expected(c.name, 'out.gz')), `${c.name}: lap document`);
        await page.selectOption('#doc-select', '0');
      } else if (/not found or invalid/.test(expected(c.name, 'err'))) {
        // runpick's own listing names the laps it extracts: exactly those get the button.
        const listed = [...String(expected(c.name, 'err')).matchAll(/^ {2}Lap (\d+):/gm)].map((m) =>
          Number(m[1]),
        );
        const offered = [];
        for (let i = 0; i < laps.length; i++) {
          const verdict = await extraction(page, i);
          if (verdict === 'yes') offered.push(laps[i].lap_number);
          else assert.match(await page.textContent('.lap-actions'), /runpick/);
        }
        assert.deepEqual(offered, listed, c.name);
      }
    }
    assert.deepEqual(await storage(page), { local: 0, session: 0, databases: 0 });
    assert.deepEqual(outside, []);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('bad input ends in a clear message or a document, and the page goes on working', async () => {
  const dir = workDir();
  const good = join(recordingsDir(), 'two-laps-gps.ibt');
  const whole = readFileSync(good);
  writeFileSync(join(dir, 'empty.ibt'), '');
  writeFileSync(join(dir, 'cut-short.ibt'), whole.subarray(0, Math.floor(whole.length * 0.6)));
  writeFileSync(join(dir, 'header-only.ibt'), whole.subarray(0, 100));
  writeFileSync(join(dir, 'a-document.ibt'), expected('short-track-partial.sesscan', 'out.gz'));
  const random = join(dir, 'random.ibt');
  // Random bytes from a fixed seed (xorshift), so that every run meets the same file.
  const fd = openSync(random, 'w');
  const words = new Uint32Array(1 << 18);
  let x = 2463534242;
  for (let mb = 0; mb < 100; mb++) {
    for (let i = 0; i < words.length; i++) {
      x ^= x << 13;
      x ^= x >>> 17;
      x ^= x << 5;
      words[i] = x;
    }
    writeSync(fd, words);
  }
  closeSync(fd);

  const { page, errors, outside } = await newPage();
  const table = [
    // file, the error line (null: any), the kind of error explained
    ['empty.ibt', EOF_LINE, 'UnexpectedEof'],
    ['header-only.ibt', EOF_LINE, 'UnexpectedEof'],
    ['cut-short.ibt', EOF_LINE, 'UnexpectedEof'],
    ['random.ibt', null, null],
  ];
  for (const [name, line, kind] of table) {
    const t0 = Date.now();
    await choose(page, [join(dir, name)]);
    assert.equal(await page.getAttribute('#run-panel', 'data-state'), 'error', name);
    const shown = await page.textContent('.run-error .error-line');
    if (line) assert.equal(shown, line, name);
    else assert.ok(shown.length > 0, name);
    if (kind) assert.equal(await page.getAttribute('.run-error', 'data-kind'), kind, name);
    assert.ok((await page.textContent('.run-error .error-means')).length > 40, name);
    assert.match(await page.textContent('.run-error .error-try'), /^What to try: ./, name);
    assert.ok((await page.textContent('#status')).includes(`${name} `), name);
    assert.equal(await page.getAttribute('#status', 'data-kind'), 'error');
    if (name === 'cut-short.ibt') {
      // The progress lines that came before the error stay.
      assert.match(
        await page.textContent('#run-panel .run-log'),
        /Records: 21568\nTrack: .*\nCar: .*\nSectors: .*\nDetecting laps...\n$/,
      );
      await screenshot(page, 'recording-error.png');
    }
    if (name === 'random.ibt')
      console.log(`# random bytes: "${shown}" after ${Date.now() - t0} ms`);
    await page.click('#run-panel .run-close');
    assert.equal(await page.isHidden('#run-panel'), true);
  }

  // A document with a recording's extension opens as the document it is.
  await choose(page, [join(dir, 'a-document.ibt')]);
  assert.equal(await page.getAttribute('body', 'data-kind'), 'session');
  assert.equal(await page.getAttribute('body', 'data-state'), 'ready');

  // Two recordings at once open one after the other.
  await choose(
    page,
    [good, join(recordingsDir(), 'late-start-no-gps.ibt')],
    3, // with the document above
  );
  assert.deepEqual(await page.locator('#doc-select option').allTextContents(), [
    'a-document.ibt (session)',
    'two-laps-gps.ibt (session)',
    'late-start-no-gps.ibt (session)',
  ]);
  assert.equal(
    await page.textContent('.doc-header .item[data-key=total_laps] .value'),
    String(JSON.parse(expected('late-start-no-gps.sesscan', 'out.gz')).session.total_laps),
  );
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Cancel ends the run in the middle, and the page goes on working', async (t) => {
  const ibtgen = resolve(viewerDir, '../build/release/tools/ibtgen');
  if (!existsSync(ibtgen)) {
    t.skip(`${ibtgen} is not built`);
    return;
  }
  const long = join(workDir(), 'twenty-minutes.ibt');
  if (!existsSync(long))
    execFileSync(ibtgen, ['--minutes', '20', '--gps', '--out', long], { stdio: 'ignore' });
  const { page, errors, outside } = await newPage();
  await page.setInputFiles('#file-input', [long]);
  await page.waitForFunction(
    () => Number(document.querySelector('#run-panel progress')?.value) > 100,
  );
  assert.equal(page.workers().length, 1);
  await page.click('#run-panel .run-cancel');
  assert.equal(await page.getAttribute('#run-panel', 'data-state'), 'cancelled');
  assert.match(await page.textContent('#run-panel'), /Cancelled/);
  assert.equal(await page.getAttribute('body', 'data-state'), 'empty');
  for (let i = 0; i < 50 && page.workers().length; i++) await page.waitForTimeout(100);
  assert.equal(page.workers().length, 0, 'the worker has ended');
  await page.click('#run-panel .run-close');
  await choose(page, [join(recordingsDir(), 'short-track-partial.ibt')]);
  assert.equal(await page.getAttribute('body', 'data-kind'), 'session');
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
});
