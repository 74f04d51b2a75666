// remove-logo.html used in Debian's Chromium as a person would: files picked
// or dropped, the button pressed, the outcome read, the download saved. The
// page is served from 127.0.0.1 and opened from a file: URL; both run the
// same table.
//   node page_test.mjs PAGE WORK_DIR
import assert from 'node:assert/strict';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [pagePath, workDir] = process.argv.slice(2);
const kRcoFileSize = 256468;
const kLogoSlotOffset = 34550;
const kLogoSlotSize = 2574;
const kFourGiB = 2 ** 32;
// Generous for a loaded machine; a wait that runs out says what it was for.
const kPatienceMs = 60000;

const kSuccess = { caption: 'Success', text: 'Successfully removed the logo!' };
const kBlankTooLong = { caption: 'Error', text: 'Blank file size mismatch (>2574)' };
const kRcoMismatch = { caption: 'Error', text: 'Rco file size mismatch (!=256468)' };
const kCannotReadBlank = { caption: 'Error', text: 'Cannot read blanklogo.bin' };
const kCannotReadRco = { caption: 'Error', text: 'Cannot read the rco file' };

const filesDir = path.join(workDir, 'files');

// Never zero, so a zero byte in the slot can only come from the patch.
function pattern(size, seed) {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) bytes[i] = ((i * 7 + seed) % 255) + 1;
  return bytes;
}

function patched(rco, blank) {
  const bytes = Buffer.from(rco);
  bytes.fill(0, kLogoSlotOffset, kLogoSlotOffset + kLogoSlotSize);
  blank.copy(bytes, kLogoSlotOffset);
  return bytes;
}

// Makes a file of the given bytes, or a sparse one of the given size.
function makeFile(name, contents) {
  const file = path.join(filesDir, name);
  if (typeof contents === 'number') {
    fs.writeFileSync(file, '');
    fs.truncateSync(file, contents);
  } else {
    fs.writeFileSync(file, contents);
  }
  return file;
}

function withPatience(promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`waited ${kPatienceMs / 1000} s for ${what}`)),
      kPatienceMs);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Each case: the two files to choose; whether one changes on the disk after
// it was chosen (the browser then refuses to read it) or is gone by then;
// how the files reach the page; and what it must show.
const blanks = {
  empty: Buffer.alloc(0),
  short: pattern(1000, 3),
  full: pattern(kLogoSlotSize, 5),
  tooLong: pattern(kLogoSlotSize + 1, 7),
  huge: kFourGiB,
};
const rco = pattern(kRcoFileSize, 11);
const kSpacedName = 'Mein Thema – grün é.rco';
const rcos = {
  'theme.rco': rco,
  [kSpacedName]: rco,
  'short.rco': pattern(kRcoFileSize - 1, 11),
  'long.rco': pattern(kRcoFileSize + 1, 11),
  'empty.rco': Buffer.alloc(0),
  'huge.rco': kFourGiB,
  'wraps.rco': kFourGiB + kRcoFileSize,
  'theme.bin': rco,
};
// Two files dropped together, on a box or elsewhere on the page, with the
// RCO file first or second: each must land in its own chooser.
const drops = [];
for (const on of ['blank-logo', 'rco-file', 'page']) {
  for (const first of ['blank', 'rco']) {
    drops.push({ name: `both files dropped on ${on === 'page' ? 'the page' : `the ${on} box`}, ` +
      `the ${first === 'rco' ? 'RCO file' : 'blank logo'} first`,
    blank: 'short', rco: 'theme.rco', drop: { on, first }, shows: kSuccess });
  }
}
const cases = [
  { name: 'empty blank logo', blank: 'empty', rco: 'theme.rco', shows: kSuccess },
  { name: '1000-byte blank logo', blank: 'short', rco: 'theme.rco', shows: kSuccess },
  { name: 'blank logo filling the slot', blank: 'full', rco: 'theme.rco', shows: kSuccess },
  { name: 'name with spaces and non-ASCII letters', blank: 'short',
    rco: kSpacedName, shows: kSuccess },
  { name: 'blank logo too long', blank: 'tooLong', rco: 'theme.rco', shows: kBlankTooLong },
  { name: 'RCO file a byte short', blank: 'short', rco: 'short.rco', shows: kRcoMismatch },
  { name: 'success after an error', blank: 'short', rco: 'theme.rco', shows: kSuccess },
  { name: 'RCO file a byte long', blank: 'short', rco: 'long.rco', shows: kRcoMismatch },
  { name: 'both wrong: the blank logo told first', blank: 'tooLong', rco: 'long.rco',
    shows: kBlankTooLong },
  { name: '4 GiB RCO file', blank: 'short', rco: 'huge.rco', shows: kRcoMismatch },
  { name: '4 GiB + 256468 bytes RCO file', blank: 'short', rco: 'wraps.rco',
    shows: kRcoMismatch },
  { name: '4 GiB blank logo', blank: 'huge', rco: 'theme.rco', shows: kBlankTooLong },
  { name: 'blank logo changed after it was chosen', blank: 'short', rco: 'theme.rco',
    change: 'blank', shows: kCannotReadBlank },
  { name: 'RCO file changed after it was chosen', blank: 'short', rco: 'theme.rco',
    change: 'rco', shows: kCannotReadRco },
  { name: 'empty RCO file', blank: 'short', rco: 'empty.rco', shows: kRcoMismatch },
  { name: 'RCO file gone after it was chosen', blank: 'short', rco: 'theme.rco',
    gone: 'rco', shows: kCannotReadRco },
  { name: 'blank logo gone after it was chosen, RCO file a byte long', blank: 'short',
    rco: 'long.rco', gone: 'blank', shows: kCannotReadBlank },
  { name: 'blank logo gone after it was chosen', blank: 'empty', rco: 'theme.rco',
    gone: 'blank', shows: kCannotReadBlank },
  { name: 'files dropped on their choosers', blank: 'full', rco: 'theme.rco',
    drop: { on: 'each' }, shows: kSuccess },
  ...drops,
  { name: 'both dropped on the page, neither named .rco: the smaller is the blank logo',
    blank: 'full', rco: 'theme.bin', drop: { on: 'page', first: 'rco' }, shows: kSuccess },
  { name: 'one file at a time dropped on the page', blank: 'short', rco: 'theme.rco',
    drop: { on: 'page', oneByOne: true }, shows: kSuccess },
  { name: 'run by keyboard alone', blank: 'empty', rco: 'theme.rco',
    keyboard: true, shows: kSuccess },
];
const lengthTold = new Set([kBlankTooLong, kRcoMismatch]);

function makeCaseFiles(c, index) {
  const dir = `case-${index}`;
  fs.mkdirSync(path.join(filesDir, dir), { recursive: true });
  return {
    blankFile: makeFile(`${dir}/blanklogo.bin`, blanks[c.blank]),
    rcoFile: makeFile(`${dir}/${c.rco}`, rcos[c.rco]),
  };
}

// Counts the bytes of each file's contents read in the page, by name.
function countReads() {
  window.reads = {};
  const original = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function arrayBuffer() {
    const name = this.name ?? '(blob)';
    window.reads[name] = (window.reads[name] ?? 0) + this.size;
    return original.call(this);
  };
}

let browser;
let server;
let serverRequests = 0;
let cdp;
// The download under way: the names it began with, and how to settle it.
let download = null;

before(async () => {
  fs.rmSync(workDir, { recursive: true, force: true });
  fs.mkdirSync(filesDir, { recursive: true });
  const page = fs.readFileSync(pagePath);
  server = http.createServer((request, response) => {
    ++serverRequests;
    if (request.url !== '/remove-logo.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    userDataDir: path.join(workDir, 'profile'),
    // Root needs no sandbox; the rest keeps Chromium off the network.
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-quic',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-default-apps'],
  });
  cdp = await browser.target().createCDPSession();
  cdp.on('Browser.downloadWillBegin', (event) => {
    download?.begun.push(event.suggestedFilename);
  });
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'inProgress') download?.settle(event.state);
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.evaluateOnNewDocument(countReads);
  await withPatience(page.goto(url, { waitUntil: 'load' }), `${url} to load`);
  await withPatience(page.waitForSelector('#remove:not([disabled])'),
    'the page to enable its button');
  const loadedRequests = requests.length;
  // What the in-memory file system holds before any run.
  const files = await page.evaluate(() => FS.readdir('/'));
  return { page, problems, files, requests: () => requests.slice(loadedRequests) };
}

// Resolves once the next run has ended: the button enabled again.
async function watchForRunEnd(page) {
  await page.evaluate(() => {
    const button = document.getElementById('remove');
    window.runEnded = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (!button.disabled) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(button, { attributes: true, attributeFilter: ['disabled'] });
    });
  });
}

// Drops the files together on a chooser's box, by its input's id, or on the
// page's heading.
async function dropFiles(page, target, files) {
  const dropped = files.map((file) => ({
    name: path.basename(file), bytes: [...fs.readFileSync(file)] }));
  await page.evaluate((id, all) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of all) transfer.items.add(new File([new Uint8Array(bytes)], name));
    const zone = id === 'page' ? document.querySelector('h1')
      : document.getElementById(id).closest('.chooser');
    zone.dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, target, dropped);
}

async function choose(page, c, files) {
  const { drop } = c;
  if (drop === undefined) {
    await (await page.$('#blank-logo')).uploadFile(files.blankFile);
    await (await page.$('#rco-file')).uploadFile(files.rcoFile);
    return;
  }
  // Only what this drop brings may be held afterwards.
  await page.evaluate(() => {
    for (const id of ['blank-logo', 'rco-file']) document.getElementById(id).value = '';
  });
  if (drop.on === 'each') {
    await dropFiles(page, 'blank-logo', [files.blankFile]);
    await dropFiles(page, 'rco-file', [files.rcoFile]);
  } else if (drop.oneByOne) {
    await dropFiles(page, drop.on, [files.rcoFile]);
    await dropFiles(page, drop.on, [files.blankFile]);
  } else {
    const both = [files.blankFile, files.rcoFile];
    await dropFiles(page, drop.on, drop.first === 'rco' ? both.reverse() : both);
  }
  const held = await page.evaluate(() => ({
    blank: document.getElementById('blank-logo').files[0]?.name,
    rco: document.getElementById('rco-file').files[0]?.name,
  }));
  assert.deepEqual(held, { blank: path.basename(files.blankFile), rco: path.basename(files.rcoFile) },
    'each chooser holds its file');
}

async function press(page, c) {
  if (!c.keyboard) {
    await page.click('#remove');
    return;
  }
  // From the top of the page, as a keyboard user starts: the choosers, then
  // the button.
  await page.evaluate(() => document.activeElement?.blur());
  const focused = async () => {
    await page.keyboard.press('Tab');
    return page.evaluate(() => document.activeElement.id);
  };
  const order = [];
  while (order.length < 5 && order.at(-1) !== 'blank-logo') order.push(await focused());
  order.push(await focused(), await focused());
  assert.deepEqual(order.slice(-3), ['blank-logo', 'rco-file', 'remove'],
    `focus went ${order.join(', ')}`);
  await page.keyboard.press('Enter');
}

async function readOutcome(page) {
  return page.evaluate(() => ({
    caption: document.getElementById('caption').textContent,
    text: document.getElementById('text').textContent,
    download: document.getElementById('download').hidden ? null
      : document.getElementById('download').textContent,
    reads: window.reads,
    files: FS.readdir('/'),
  }));
}

async function saveDownload(page, downloadDir) {
  fs.mkdirSync(downloadDir, { recursive: true });
  await cdp.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloadDir, eventsEnabled: true });
  const current = { begun: [] };
  const settled = new Promise((resolve) => { current.settle = resolve; });
  download = current;
  await page.click('#download');
  const state = await withPatience(settled, 'the download to complete');
  download = null;
  assert.equal(state, 'completed');
  return current.begun;
}

async function runCase(opened, c, index, origin) {
  const { page } = opened;
  const files = makeCaseFiles(c, `${origin}-${index}`);
  await page.evaluate(() => { window.reads = {}; });
  await choose(page, c, files);
  if (c.change) {
    const changed = c.change === 'blank' ? files.blankFile : files.rcoFile;
    const lastHour = new Date(Date.now() - 3600 * 1000);
    fs.utimesSync(changed, lastHour, lastHour);
  }
  if (c.gone) fs.rmSync(c.gone === 'blank' ? files.blankFile : files.rcoFile);
  await watchForRunEnd(page);
  await press(page, c);
  await withPatience(page.evaluate(() => window.runEnded), `the run of "${c.name}" to end`);
  const shown = await readOutcome(page);
  assert.deepEqual({ caption: shown.caption, text: shown.text }, c.shows);
  assert.deepEqual(shown.files, opened.files, 'no file stays in the page after a run');

  if (lengthTold.has(c.shows)) {
    const bytesRead = Object.values(shown.reads).reduce((sum, n) => sum + n, 0);
    assert.equal(bytesRead, 0, 'a wrong length is told before a byte is read');
  }
  if (c.shows !== kSuccess) {
    assert.equal(shown.download, null, 'no download after an error');
    return;
  }
  const rcoName = path.basename(files.rcoFile);
  assert.equal(shown.download, `Download ${rcoName}`);
  const downloadDir = path.join(workDir, 'downloads', `${origin}-${index}`);
  const begun = await saveDownload(page, downloadDir);
  assert.deepEqual(begun, [rcoName]);
  assert.deepEqual(fs.readdirSync(downloadDir), [rcoName]);
  const expected = patched(rco, blanks[c.blank]);
  const actual = fs.readFileSync(path.join(downloadDir, rcoName));
  assert.ok(actual.equals(expected), 'the download holds the patched file');
}

for (const origin of ['http', 'file']) {
  describe(`page opened from ${origin === 'http' ? '127.0.0.1' : 'a file: URL'}`, () => {
    let opened;
    before(async () => {
      const url = origin === 'http'
        ? `http://127.0.0.1:${server.address().port}/remove-logo.html`
        : pathToFileURL(path.resolve(pagePath)).href;
      serverRequests = 0;
      opened = await openPage(url);
    });

    cases.forEach((c, index) => {
      test(c.name, () => runCase(opened, c, index, origin));
    });

    test('made no request after it loaded and logged no error', () => {
      const leaving = opened.requests().filter((url) => !url.startsWith('blob:'));
      assert.deepEqual(leaving, []);
      assert.deepEqual(opened.problems, []);
      if (origin === 'http') assert.equal(serverRequests, 1, 'the page alone was served');
    });

    test('fits a phone\'s width', async () => {
      await opened.page.setViewport({ width: 360, height: 740 });
      const widths = await opened.page.evaluate(() => ({
        page: document.documentElement.scrollWidth, view: window.innerWidth }));
      assert.ok(widths.page <= widths.view, `${widths.page} px wide in ${widths.view} px`);
    });

    after(() => opened?.page.close());
  });
}
