// remove-logo.html used as a person would, in one engine: files picked or
// dropped, the button pressed, the outcome read where a screen reader is
// told it, the download taken. The page is served from 127.0.0.1 and
// opened from a file: URL; both run the same table, with the same checks
// in every engine. Then, from the page's own context, five ways out to
// this test's server, and a script, an event handler and a style put
// into the page, each of which the page's policy must refuse. Last, copies
// of the page in which the browser lacks one thing the page needs, taken
// away before the page's script runs: each says the browser is too old.
//   node page_test.mjs ENGINE PAGE WORK_DIR
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launch, waitFor, withPatience } from './browsers.mjs';

const [engine, pagePath, workDir] = process.argv.slice(2);
const kRcoFileSize = 256468;
const kLogoSlotOffset = 34550;
const kLogoSlotSize = 2574;
const kFourGiB = 2 ** 32;
const kPageRoute = '/remove-logo.html';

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
  // Chromium and WebKit refuse to read a file changed since it was chosen;
  // Firefox reads it as it is now.
  { name: 'blank logo changed after it was chosen', blank: 'short', rco: 'theme.rco',
    change: 'blank', shows: kCannotReadBlank, firefoxShows: kSuccess },
  { name: 'RCO file changed after it was chosen', blank: 'short', rco: 'theme.rco',
    change: 'rco', shows: kCannotReadRco, firefoxShows: kSuccess },
  { name: 'empty RCO file', blank: 'short', rco: 'empty.rco', shows: kRcoMismatch },
  { name: 'RCO file gone after it was chosen', blank: 'short', rco: 'theme.rco',
    gone: 'rco', shows: kCannotReadRco },
  { name: 'blank logo gone after it was chosen, RCO file a byte long', blank: 'short',
    rco: 'long.rco', gone: 'blank', shows: kCannotReadBlank },
  { name: 'blank logo gone after it was chosen', blank: 'empty', rco: 'theme.rco',
    gone: 'blank', shows: kCannotReadBlank },
  // Before the drops: in Firefox, once a script has dispatched a drop event,
  // as these cases do, Enter on the page's button goes unheard.
  { name: 'run by keyboard alone', blank: 'empty', rco: 'theme.rco',
    keyboard: true, shows: kSuccess },
  { name: 'files dropped on their choosers', blank: 'full', rco: 'theme.rco',
    drop: { on: 'each' }, shows: kSuccess },
  // A box takes the one file dropped on it, whatever its kind.
  { name: 'each file dropped on the other kind\'s chooser', blank: 'short', rco: 'theme.rco',
    drop: { on: 'other' }, shows: kBlankTooLong },
  ...drops,
  // Drops the page turns down: nothing is chosen, and its script goes on.
  { name: 'three files dropped on the page: turned down', blank: 'short', rco: 'theme.rco',
    drop: { on: 'page', count: 3 }, turnedDown: true },
  { name: 'a drop of no file on the page: nothing happens', blank: 'short', rco: 'theme.rco',
    drop: { on: 'page', count: 0 }, turnedDown: true },
  { name: 'both dropped on the page, neither named .rco: the smaller is the blank logo',
    blank: 'full', rco: 'theme.bin', drop: { on: 'page', first: 'rco' }, shows: kSuccess },
  { name: 'one file at a time dropped on the page', blank: 'short', rco: 'theme.rco',
    drop: { on: 'page', oneByOne: true }, shows: kSuccess },
];
const lengthTold = new Set([kBlankTooLong, kRcoMismatch]);

// The ways a script in the page could send what it holds, each to this
// test's server, and the directive of the policy that must refuse it.
const waysOut = [
  { name: 'fetch', route: '/fetch', directive: 'connect-src' },
  { name: 'sendBeacon', route: '/beacon', directive: 'connect-src' },
  { name: 'an image', route: '/image.png', directive: 'img-src' },
  { name: 'a WebSocket', route: '/socket', directive: 'connect-src' },
  { name: 'a form post', route: '/form', directive: 'form-action' },
];

function makeCaseFiles(c, index) {
  const dir = `case-${index}`;
  fs.mkdirSync(path.join(filesDir, dir), { recursive: true });
  return {
    blankFile: makeFile(`${dir}/blanklogo.bin`, blanks[c.blank]),
    rcoFile: makeFile(`${dir}/${c.rco}`, rcos[c.rco]),
  };
}

// The chosen files as they lie on the disk: each one's length and time,
// and whether it holds the bytes it was made with (a sparse one, its
// length alone).
function onDisk(c, files) {
  const made = { blankFile: blanks[c.blank], rcoFile: rcos[c.rco] };
  return Object.fromEntries(Object.entries(files).filter(([, file]) => fs.existsSync(file))
    .map(([which, file]) => {
      const { size, mtimeMs } = fs.statSync(file);
      const bytes = made[which];
      return [which, { size, mtimeMs,
        asMade: typeof bytes === 'number' ? size === bytes : fs.readFileSync(file).equals(bytes) }];
    }));
}

let browser;
let server;
// Every request the server was sent, by route.
const received = [];

before(async () => {
  fs.rmSync(workDir, { recursive: true, force: true });
  fs.mkdirSync(filesDir, { recursive: true });
  const page = fs.readFileSync(pagePath);
  server = http.createServer((request, response) => {
    received.push(request.url);
    if (request.url !== kPageRoute) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
  });
  server.on('upgrade', (request, socket) => {
    received.push(request.url);
    socket.destroy();
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  browser = await launch(engine, workDir);
  console.log(`# ${engine}: ${await browser.version()}`);
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Resolves once the next run has ended: the button enabled again.
async function watchForRunEnd(tab) {
  await tab.evaluate(() => {
    const button = document.getElementById('remove');
    window.runEnded = false;
    const observer = new MutationObserver(() => {
      if (!button.disabled) {
        observer.disconnect();
        window.runEnded = true;
      }
    });
    observer.observe(button, { attributes: true, attributeFilter: ['disabled'] });
  });
}

// Drops the files together on a chooser's box, by its input's id, or on the
// page's heading.
async function dropFiles(tab, target, files) {
  const dropped = files.map((file) => ({
    name: path.basename(file), bytes: fs.readFileSync(file).toString('base64') }));
  await tab.evaluate((id, all) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of all) {
      const binary = atob(bytes);
      const array = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) array[i] = binary.charCodeAt(i);
      transfer.items.add(new File([array], name));
    }
    const zone = id === 'page' ? document.querySelector('h1')
      : document.getElementById(id).closest('.chooser');
    zone.dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, target, dropped);
}

async function choose(tab, c, files) {
  // Only what this case brings may be held afterwards. Firefox keeps a
  // file that is gone in place of one of the same name chosen after it.
  await tab.evaluate(() => {
    for (const id of ['blank-logo', 'rco-file']) document.getElementById(id).value = '';
  });
  const { drop } = c;
  if (drop === undefined) {
    await tab.upload('#blank-logo', files.blankFile);
    await tab.upload('#rco-file', files.rcoFile);
    return;
  }
  const held = heldNames(c, files);
  if (drop.on === 'each' || drop.on === 'other') {
    const swapped = drop.on === 'other';
    await dropFiles(tab, 'blank-logo', [swapped ? files.rcoFile : files.blankFile]);
    await dropFiles(tab, 'rco-file', [swapped ? files.blankFile : files.rcoFile]);
  } else if (drop.oneByOne) {
    await dropFiles(tab, drop.on, [files.rcoFile]);
    await dropFiles(tab, drop.on, [files.blankFile]);
  } else {
    const both = [files.blankFile, files.rcoFile];
    await dropFiles(tab, drop.on, drop.first === 'rco' ? both.reverse() : both);
  }
  assert.deepEqual(await tab.evaluate(() => ({
    blank: document.getElementById('blank-logo').files[0]?.name ?? null,
    rco: document.getElementById('rco-file').files[0]?.name ?? null,
  })), held, 'each chooser holds its file');
}

// The names of the files each chooser must hold once the case has chosen
// them: each its own, but where each was dropped on the other's box.
function heldNames(c, files) {
  const blank = path.basename(files.blankFile);
  const rco = path.basename(files.rcoFile);
  return c.drop?.on === 'other' ? { blank: rco, rco: blank } : { blank, rco };
}

// A drop of too many files, or of none, changes no chooser and throws
// nothing in the page.
async function dropTurnedDown(tab, c, files) {
  await tab.evaluate(() => {
    for (const id of ['blank-logo', 'rco-file']) document.getElementById(id).value = '';
  });
  const third = path.join(path.dirname(files.rcoFile), 'notes.txt');
  fs.writeFileSync(third, pattern(10, 1));
  const problemsBefore = await tab.evaluate(() => window.hooks.problems.length);
  await dropFiles(tab, c.drop.on, [files.blankFile, files.rcoFile, third].slice(0, c.drop.count));
  const after = await tab.evaluate((before) => ({
    blank: document.getElementById('blank-logo').files[0]?.name ?? null,
    rco: document.getElementById('rco-file').files[0]?.name ?? null,
    problems: window.hooks.problems.slice(before),
  }), problemsBefore);
  assert.deepEqual(after, { blank: null, rco: null, problems: [] });
}

// The names shown beside the choosers' controls, which show none.
function shownNames(tab) {
  return tab.evaluate(() => ({
    blank: document.getElementById('blank-logo-chosen').textContent,
    rco: document.getElementById('rco-file-chosen').textContent,
  }));
}

async function press(tab, c) {
  if (!c.keyboard) {
    await tab.click('#remove');
    return;
  }
  // From the top of the page, as a keyboard user starts: the choosers, then
  // the button.
  await tab.evaluate(() => document.activeElement?.blur());
  const focused = async () => {
    await tab.press('Tab');
    return tab.evaluate(() => document.activeElement.id);
  };
  const order = [];
  while (order.length < 5 && order.at(-1) !== 'blank-logo') order.push(await focused());
  order.push(await focused(), await focused());
  assert.deepEqual(order.slice(-3), ['blank-logo', 'rco-file', 'remove'],
    `focus went ${order.join(', ')}`);
  await tab.press('Enter');
}

// What the page shows, and the download it offers: its name from the
// link, its bytes from the Blob behind the link, read in the page.
async function readOutcome(tab) {
  return tab.evaluate(async () => {
    const link = document.getElementById('download');
    const blob = link.hidden ? undefined : window.hooks.blobs[link.href];
    const bytes = blob === undefined ? null : await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
      reader.readAsDataURL(blob);
    });
    // What a screen reader is told of the outcome: the live region that
    // holds the caption and the text, and what it says.
    const region = document.getElementById('caption').closest('[role]');
    return {
      announced: region === null ? null : {
        role: region.getAttribute('role'),
        live: region.getAttribute('aria-live'),
        says: region.textContent.replace(/\s+/g, ' ').trim(),
      },
      caption: document.getElementById('caption').textContent,
      text: document.getElementById('text').textContent,
      link: link.hidden ? null : link.textContent,
      download: link.hidden ? null : { name: link.download, bytes },
      reads: window.hooks.reads,
      // Bytes left in the core's buffers, where the page hands it the files.
      kept: [[_PageBlankLogoBuffer(), _PageBlankLogoCapacity()],
        [_PageRcoBuffer(), _PageRcoCapacity()]]
        .reduce((count, [at, capacity]) => count
          + HEAPU8.subarray(at, at + capacity).filter((byte) => byte !== 0).length, 0),
    };
  });
}

async function runCase(opened, c, index, origin) {
  const { tab } = opened;
  const files = makeCaseFiles(c, `${origin}-${index}`);
  await tab.evaluate(() => { window.hooks.reads = {}; });
  if (c.turnedDown) {
    await dropTurnedDown(tab, c, files);
    return;
  }
  await choose(tab, c, files);
  assert.deepEqual(await shownNames(tab), heldNames(c, files),
    'each chooser shows its file\'s name');
  if (c.change) {
    const changed = c.change === 'blank' ? files.blankFile : files.rcoFile;
    // Changed only once the browser has taken the chosen file's time: a
    // busy Chromium may take it later, from the changed file.
    const chosenTime = fs.statSync(changed).mtimeMs;
    // To the second: WebKit tells whole seconds.
    await waitFor(() => tab.evaluate((id, time) =>
      Math.abs(document.getElementById(id).files[0].lastModified - time) < 1000,
    c.change === 'blank' ? 'blank-logo' : 'rco-file', chosenTime), 'the browser to take the file\'s time');
    // WebKit notes the time a read must find where it serves the file's
    // reads, in another process, told after the page has the file: a read
    // of a byte is served only once it has.
    await withPatience(tab.evaluate((id) =>
      document.getElementById(id).files[0].slice(0, 1).arrayBuffer().then(() => true),
    c.change === 'blank' ? 'blank-logo' : 'rco-file'), 'a byte of the chosen file to be read');
    const lastHour = new Date(Date.now() - 3600 * 1000);
    fs.utimesSync(changed, lastHour, lastHour);
  }
  if (c.gone) fs.rmSync(c.gone === 'blank' ? files.blankFile : files.rcoFile);
  const disk = onDisk(c, files);
  assert.ok(Object.values(disk).every((file) => file.asMade), 'the files as made');
  await watchForRunEnd(tab);
  await press(tab, c);
  await waitFor(() => tab.evaluate(() => window.runEnded), `the run of "${c.name}" to end`);
  const shown = await readOutcome(tab);
  assert.deepEqual(onDisk(c, files), disk, 'the chosen files are on the disk as they were');
  const shows = (engine === 'firefox' && c.firefoxShows) || c.shows;
  assert.deepEqual({ caption: shown.caption, text: shown.text }, shows);
  assert.deepEqual(shown.announced, { role: 'status', live: 'polite',
    says: `${shows.caption} ${shows.text}` }, 'the outcome is announced as shown');
  assert.equal(shown.kept, 0, 'no file\'s bytes stay in the page after a run');

  if (lengthTold.has(shows)) {
    // Slices of the files, which have no name: their first bytes, read to
    // tell that each is still there.
    const { '(blob)': probed = 0, ...named } = shown.reads;
    const read = Object.values(named).reduce((sum, n) => sum + n, 0);
    assert.equal(read, 0, 'a wrong length is told before either file is read');
    assert.ok(probed <= 2, `${probed} bytes read to tell the lengths`);
  }
  if (shows !== kSuccess) {
    assert.equal(shown.download, null, 'no download after an error');
    return;
  }
  const rcoName = path.basename(files.rcoFile);
  const expected = patched(rco, blanks[c.blank]);
  assert.equal(shown.link, `Download ${rcoName}`);
  assert.equal(shown.download.name, rcoName, 'the download is named as the RCO file');
  assert.ok(Buffer.from(shown.download.bytes, 'base64').equals(expected),
    'the download holds the patched file');
  if (browser.saveDownload === null) return;
  // Chromium alone tells the download's events: the file it saves.
  const downloadDir = path.join(workDir, 'downloads', `${origin}-${index}`);
  const begun = await browser.saveDownload(tab, '#download', downloadDir);
  assert.deepEqual(begun, [rcoName]);
  assert.deepEqual(fs.readdirSync(downloadDir), [rcoName]);
  assert.ok(fs.readFileSync(path.join(downloadDir, rcoName)).equals(expected),
    'the saved download holds the patched file');
}

// The controls meant for a finger that are missing or smaller than WCAG
// 2.5.5 asks, 44 x 44 CSS px: each chooser's, the button, and the download
// where one is offered.
function targetSizes(tab, { download }) {
  return tab.evaluate((withDownload) => {
    const targets = {
      'blank-logo': document.querySelector('label[for=blank-logo] .pick'),
      'rco-file': document.querySelector('label[for=rco-file] .pick'),
      remove: document.getElementById('remove'),
    };
    if (withDownload) targets.download = document.getElementById('download');
    return Object.entries(targets).map(([which, target]) => {
      if (target === null) return `${which}: no control`;
      const box = target.getBoundingClientRect();
      return box.width < 44 || box.height < 44 ? `${which}: ${box.width} x ${box.height}` : null;
    }).filter((small) => small !== null);
  }, download);
}

// How many words about dropping the page has and shows, and whether it
// speaks of the device, as on a phone, and of no computer.
function dropWords(tab) {
  return tab.evaluate(() => {
    const hints = [...document.querySelectorAll('.hint')];
    const words = document.querySelector('main > p').textContent;
    return {
      hints: hints.length,
      shown: hints.filter((hint) => hint.getBoundingClientRect().height > 0).length,
      device: words.includes('this device') && !words.includes('computer'),
    };
  });
}

// The page as it looks now, for the README, where the work folder keeps it:
// its content on a desktop, the whole screen of a phone.
async function savePicture(tab, name, { screen }) {
  if (engine !== 'chromium') return;
  const shown = screen ? tab.page : await tab.page.$('body');
  await shown.screenshot({ path: path.join(workDir, name) });
}

// Sends to the server by one way out, from the page's own context; what
// came of it: refused by the policy's directive, or how it got through.
async function tryWayOut(tab, way, base) {
  const before = received.length;
  const seen = await tab.evaluate((name, url) => {
    const seenBefore = window.hooks.violations.length;
    const what = 'the RCO file';
    if (name === 'fetch') {
      fetch(url, { method: 'POST', body: what }).catch(() => {});
    } else if (name === 'sendBeacon') {
      try { navigator.sendBeacon(url, what); } catch { /* refused at once */ }
    } else if (name === 'an image') {
      new Image().src = url;
    } else if (name === 'a WebSocket') {
      try { new WebSocket(url.replace(/^http/, 'ws')); } catch { /* refused at once */ }
    } else {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = url;
      const field = document.createElement('input');
      field.name = 'file';
      field.value = what;
      form.append(field);
      document.body.append(form);
      try { form.submit(); } catch { /* refused at once */ }
    }
    return seenBefore;
  }, way.name, `${base}${way.route}`);
  return waitFor(async () => {
    if (received.length > before) return `reached the server (${received.slice(before)})`;
    const violations = await tab.evaluate(() => window.hooks.violations);
    if (violations.length <= seen) return false;
    const directives = violations.slice(seen).map((v) => v.directive).join(', ');
    return directives === way.directive ? 'refused' : `refused by ${directives}`;
  }, `the page to see its policy refuse ${way.name}`).catch((error) => error.message);
}

// What a script that got into the page could add to it, each of which the
// policy refuses: what it would do, were it let, and the directive that
// must refuse it.
const injected = [
  { name: 'an inline script', directive: 'script-src' },
  { name: 'an inline event handler', directive: 'script-src' },
  { name: 'an inline style', directive: 'style-src' },
];

// Puts the inline code into the page, from its own context; what came of
// it: refused by the policy's directive (CSP 3's -elem and -attr forms
// count as theirs), or that it ran.
async function tryInjected(tab, what) {
  const seen = await tab.evaluate((name) => {
    const seenBefore = window.hooks.violations.length;
    if (name === 'an inline script') {
      const script = document.createElement('script');
      script.textContent = 'window.injectedRan = true;';
      document.body.append(script);
    } else if (name === 'an inline event handler') {
      // data: is an image source the policy allows; it holds no image.
      const image = document.createElement('img');
      image.setAttribute('onerror', 'window.injectedRan = true;');
      image.src = 'data:,';
      document.body.append(image);
    } else {
      const style = document.createElement('style');
      style.textContent = 'h1 { letter-spacing: 7px; }';
      document.head.append(style);
    }
    return seenBefore;
  }, what.name);
  return waitFor(async () => {
    const state = await tab.evaluate(() => ({
      ran: window.injectedRan === true
        || getComputedStyle(document.querySelector('h1')).letterSpacing === '7px',
      violations: window.hooks.violations,
    }));
    if (state.ran) return 'it ran';
    if (state.violations.length <= seen) return false;
    const directives = state.violations.slice(seen).map((v) => v.directive.replace(/-(elem|attr)$/, ''));
    return directives.every((d) => d === what.directive) ? 'refused' : `refused by ${directives}`;
  }, `the page to see its policy refuse ${what.name}`).catch((error) => error.message);
}

// Chromium as a phone shows the page: 360 CSS px wide, three pixels to
// each, touch alone, and the page's own viewport.
const kPhone = { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

if (engine === 'chromium') {
  describe('chromium: on a phone, by taps alone', () => {
    let tab;
    before(async () => {
      tab = await browser.open(pathToFileURL(path.resolve(pagePath)).href);
      await tab.page.emulate({ viewport: kPhone, userAgent: await tab.page.browser().userAgent() });
    });
    after(() => tab.close());

    // Both at the phone's width and at WCAG's narrowest: no sideways
    // scrolling, and no text under 12 CSS px.
    test('fits 320 and 360 px wide, and says nothing of dropping', async () => {
      // The phone's own width last: the job below runs at it.
      for (const width of [320, 360]) {
        await tab.page.emulate({ viewport: { ...kPhone, width },
          userAgent: await tab.page.browser().userAgent() });
        const fit = await tab.evaluate(() => ({
          page: document.documentElement.scrollWidth,
          view: window.innerWidth,
          smallest: Math.min(...[...document.querySelectorAll('body *')]
            .filter((element) => element.childNodes.length > 0
              && [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE
                && node.textContent.trim() !== ''))
            .map((element) => parseFloat(getComputedStyle(element).fontSize))),
        }));
        assert.equal(fit.view, width, 'the page takes the phone\'s width');
        assert.ok(fit.page <= fit.view, `${fit.page} px wide in ${fit.view} px`);
        assert.ok(fit.smallest >= 12, `text of ${fit.smallest} px`);
        assert.deepEqual(await targetSizes(tab, { download: false }), [],
          `targets missing or under 44 x 44 CSS px at ${width} px`);
      }
      assert.deepEqual(await dropWords(tab), { hints: 2, shown: 0, device: true });
    });

    test('the whole job by taps: both files, the button, the download', async () => {
      const c = { blank: 'short', rco: kSpacedName };
      const files = makeCaseFiles(c, 'phone');
      for (const [id, file] of [['blank-logo', files.blankFile], ['rco-file', files.rcoFile]]) {
        const chooser = tab.page.waitForFileChooser({ timeout: 0 });
        await tab.page.tap(`label[for=${id}] .pick`);
        await (await withPatience(chooser, `the file chooser of ${id} to open`)).accept([file]);
      }
      assert.deepEqual(await shownNames(tab),
        { blank: path.basename(files.blankFile), rco: kSpacedName });
      await watchForRunEnd(tab);
      await tab.page.tap('#remove');
      await waitFor(() => tab.evaluate(() => window.runEnded), 'the tapped run to end');
      const shown = await readOutcome(tab);
      assert.deepEqual({ caption: shown.caption, text: shown.text }, kSuccess);
      assert.equal(shown.link, `Download ${kSpacedName}`);
      assert.deepEqual(await targetSizes(tab, { download: true }), [],
        'targets missing or under 44 x 44 CSS px');
      await savePicture(tab, 'web-page-phone.png', { screen: true });
      const downloadDir = path.join(workDir, 'downloads', 'phone');
      assert.deepEqual(await browser.saveDownload(tab, '#download', downloadDir, 'tap'), [kSpacedName]);
      assert.ok(fs.readFileSync(path.join(downloadDir, kSpacedName))
        .equals(patched(rco, blanks[c.blank])), 'the saved download holds the patched file');
    });
  });
}

// Tab pressed until the control of that id has the focus, from where it is
// (from the top of the page, as a keyboard user starts), six times at most.
async function tabToControl(tab, id) {
  const order = [];
  while (order.length < 6 && order.at(-1) !== id) {
    await tab.press('Tab');
    order.push(await tab.evaluate(() => document.activeElement.id));
  }
  assert.equal(order.at(-1), id, `focus went ${order.join(', ')}`);
}

// Whether the control with the focus shows it: a file input, hidden, by
// its label's button.
function focusShown(tab) {
  return tab.evaluate(() => {
    const focused = document.activeElement;
    const shown = focused.type === 'file'
      ? document.querySelector(`label[for=${focused.id}] .pick`) : focused;
    const style = getComputedStyle(shown);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  });
}

// In every engine: the files chosen, each control is reached by Tab and
// shows its focus, and Enter runs the job. Only Chromium hands a file
// chooser that a key opened to the test (below).
describe(`${engine}: by keyboard, the files chosen`, () => {
  test('each control reached by Tab and its focus shown, the button pressed by Enter', async () => {
    const tab = await browser.open(pathToFileURL(path.resolve(pagePath)).href);
    const c = { blank: 'short', rco: 'theme.rco' };
    const files = makeCaseFiles(c, 'keyboard-chosen');
    await tab.upload('#blank-logo', files.blankFile);
    await tab.upload('#rco-file', files.rcoFile);
    await tab.evaluate(() => document.activeElement?.blur());
    const shown = {};
    for (const id of ['blank-logo', 'rco-file', 'remove']) {
      await tabToControl(tab, id);
      shown[id] = await focusShown(tab);
    }
    await watchForRunEnd(tab);
    await tab.press('Enter');
    await waitFor(() => tab.evaluate(() => window.runEnded), 'the run by keyboard to end');
    const outcome = await readOutcome(tab);
    await tabToControl(tab, 'download');
    shown.download = await focusShown(tab);
    await tab.close();
    assert.deepEqual({ caption: outcome.caption, text: outcome.text }, kSuccess);
    assert.deepEqual(shown, { 'blank-logo': true, 'rco-file': true, remove: true, download: true });
  });
});

if (engine === 'chromium') {
  describe('chromium: the whole job by keyboard alone', () => {
    test('each chooser opened by its key, the button and the download by Enter', async () => {
      const tab = await browser.open(pathToFileURL(path.resolve(pagePath)).href);
      const c = { blank: 'short', rco: 'theme.rco' };
      const files = makeCaseFiles(c, 'keyboard');
      await tab.evaluate(() => document.activeElement?.blur());
      const tabTo = (id) => tabToControl(tab, id);
      for (const [id, key, file] of [['blank-logo', 'Space', files.blankFile],
        ['rco-file', 'Enter', files.rcoFile]]) {
        // Asked for first: Chromium hands a chooser to the test only once
        // it has been told to, which a busy machine may take long to do.
        const chooser = tab.page.waitForFileChooser({ timeout: 0 });
        await tabTo(id);
        await tab.press(key);
        await (await withPatience(chooser, `${key} to open the file chooser of ${id}`))
          .accept([file]);
      }
      assert.deepEqual(await shownNames(tab), heldNames(c, files));
      await tabTo('remove');
      await watchForRunEnd(tab);
      await tab.press('Enter');
      await waitFor(() => tab.evaluate(() => window.runEnded), 'the run by keyboard to end');
      const shown = await readOutcome(tab);
      assert.deepEqual({ caption: shown.caption, text: shown.text }, kSuccess);
      await tabTo('download');
      const downloadDir = path.join(workDir, 'downloads', 'keyboard');
      assert.deepEqual(await browser.saveDownload(tab, '#download', downloadDir,
        () => tab.press('Enter')), ['theme.rco']);
      assert.ok(fs.readFileSync(path.join(downloadDir, 'theme.rco'))
        .equals(patched(rco, blanks[c.blank])), 'the saved download holds the patched file');
      await tab.close();
    });
  });
}

for (const origin of ['http', 'file']) {
  describe(`${engine}: page opened from ${origin === 'http' ? '127.0.0.1' : 'a file: URL'}`, () => {
    let opened;
    let url;
    let requestsBefore;
    before(async () => {
      url = origin === 'http'
        ? `http://127.0.0.1:${server.address().port}${kPageRoute}`
        : pathToFileURL(path.resolve(pagePath)).href;
      requestsBefore = received.length;
      const tab = await browser.open(url);
      opened = { tab, loadedRequests: tab.events?.requests.length };
    });

    cases.forEach((c, index) => {
      test(c.name, () => runCase(opened, c, index, origin));
    });

    test('made no request after it loaded, saw no violation and logged no error', async () => {
      const { violations, problems } = await opened.tab.evaluate(() => window.hooks);
      assert.deepEqual(violations, []);
      assert.deepEqual(problems, []);
      assert.deepEqual(received.slice(requestsBefore), origin === 'http' ? [kPageRoute] : [],
        'the page alone was served');
      // Chromium and Firefox tell these from before the page's first line.
      if (opened.tab.events !== null) {
        assert.deepEqual(opened.tab.events.problems, []);
        const leaving = opened.tab.events.requests.slice(opened.loadedRequests)
          .filter((request) => !request.startsWith('blob:'));
        assert.deepEqual(leaving, []);
      }
    });

    test('controls for a finger, and words for dropping where a mouse can drop', async () => {
      // After the last case's success: its download is offered.
      assert.deepEqual(await targetSizes(opened.tab, { download: true }), [],
        'targets missing or under 44 x 44 CSS px');
      assert.deepEqual(await dropWords(opened.tab), { hints: 2, shown: 2, device: true });
      if (origin === 'http') await savePicture(opened.tab, 'web-page.png', { screen: false });
      // Chromium tells what a screen reader is told: each chooser by its name.
      if (engine !== 'chromium') return;
      const names = [];
      for (const id of ['blank-logo', 'rco-file']) {
        const node = await opened.tab.page.accessibility.snapshot({
          root: await opened.tab.page.$(`#${id}`), interestingOnly: false });
        names.push(node?.name);
      }
      assert.deepEqual(names, ['Blank logo', 'RCO file'], 'the choosers\' names');
    });

    test('fits a phone\'s width', async () => {
      await opened.tab.setWidth(360);
      const widths = await opened.tab.evaluate(() => ({
        page: document.documentElement.scrollWidth, view: window.innerWidth }));
      // WebKitGTK's MiniBrowser keeps its window some 450 px wide at least.
      const narrowest = engine === 'webkit' ? 460 : 400;
      assert.ok(widths.view <= narrowest, `the view is ${widths.view} px wide`);
      assert.ok(widths.page <= widths.view, `${widths.page} px wide in ${widths.view} px`);
    });

    test('the browser refuses every way out that a script in the page tries', async () => {
      await opened.tab.close();
      const tab = await browser.open(url);
      const base = `http://127.0.0.1:${server.address().port}`;
      // The form post last: were it let through, it would leave the page.
      const outcomes = {};
      for (const way of waysOut) outcomes[way.name] = await tryWayOut(tab, way, base);
      await tab.close();
      assert.deepEqual(outcomes, Object.fromEntries(waysOut.map((way) => [way.name, 'refused'])));
    });

    test('the browser refuses a script, an event handler and a style put into the page', async () => {
      const tab = await browser.open(url);
      const outcomes = {};
      for (const what of injected) outcomes[what.name] = await tryInjected(tab, what);
      await tab.close();
      assert.deepEqual(outcomes, Object.fromEntries(injected.map((what) => [what.name, 'refused'])));
    });
  });
}

// What a browser may lack that the page needs, each taken away by a script
// put first into a copy of the page, its hash added to the policy.
const kTooOld = 'This browser is too old for this page: it needs '
  + 'Chromium 97, Firefox 85 or Safari 16 at the least.';
const lacks = [
  { name: 'WebAssembly turned off', script: 'delete window.WebAssembly;' },
  { name: 'no Blob.arrayBuffer, as before Firefox 69', script: 'delete Blob.prototype.arrayBuffer;' },
  { name: 'no DataTransfer to construct, as before Firefox 62',
    script: 'window.DataTransfer = function DataTransfer() { throw new TypeError("Illegal constructor"); };' },
  { name: 'no :focus-visible, as before Firefox 85',
    script: `const select = Document.prototype.querySelector;
      Document.prototype.querySelector = function querySelector(selector) {
        if (selector.includes(':focus-visible')) throw new DOMException('not a valid selector', 'SyntaxError');
        return select.call(this, selector);
      };` },
  { name: 'the WebAssembly refused by the policy, as before \'wasm-unsafe-eval\'',
    script: 'WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError("refused"));' },
];

function pageLacking(lack, index) {
  const page = fs.readFileSync(pagePath, 'utf8');
  const hash = crypto.createHash('sha256').update(lack.script).digest('base64');
  const lacking = page.replace("script-src 'wasm-unsafe-eval'", `script-src 'wasm-unsafe-eval' 'sha256-${hash}'`)
    .replace('<body>', `<body>\n<script>${lack.script}</script>`);
  assert.notEqual(lacking, page);
  const file = path.join(workDir, `lacking-${index}.html`);
  fs.writeFileSync(file, lacking);
  return pathToFileURL(file).href;
}

describe(`${engine}: a browser without what the page needs`, () => {
  lacks.forEach((lack, index) => {
    test(lack.name, async () => {
      const tab = await browser.open(pageLacking(lack, index), { ready: false });
      await waitFor(() => tab.evaluate(() => document.getElementById('text').textContent)
        .then((text) => text !== ''), 'the page to say why it cannot start');
      const shown = await tab.evaluate(() => ({
        text: document.getElementById('text').textContent,
        disabled: document.getElementById('remove').disabled,
      }));
      await tab.close();
      assert.deepEqual(shown, { text: kTooOld, disabled: true });
    });
  });
});
