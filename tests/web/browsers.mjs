// The three engines that current browsers are built on, each driven the way
// it can be here, behind one small interface: Chromium over CDP and Firefox
// over WebDriver BiDi, both through puppeteer-core, and WebKit (WebKitGTK's
// MiniBrowser) over W3C WebDriver, on an X display of its own.
//
//   const browser = await launch(engine, workDir);
//   const tab = await browser.open(url);  // loaded, hooks installed, ready
//   await browser.open(url, { ready: false });  // not waiting for its button
//   await tab.evaluate(fn, ...args);      // fn runs in the page; may be async
//   await tab.upload(selector, path); await tab.click(selector);
//   await tab.press('Tab'); await tab.setWidth(360); await tab.close();
//   await browser.close();
//
// What only some engines tell is null elsewhere: tab.events (console
// errors and page errors from the very start, and the requests made) in
// Chromium and Firefox, and browser.saveDownload in Chromium (CDP's
// download events).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const kEngines = ['chromium', 'firefox', 'webkit'];
// TEST_PATIENCE_FACTOR as patience-factor reads it: a whole number of at
// least 1, or unset or empty for 1; anything else is told, and exits 2.
function patienceFactor() {
  const factor = process.env.TEST_PATIENCE_FACTOR || '';
  if (factor === '') return 1;
  if (!/^[0-9]+$/.test(factor) || Number(factor) < 1) {
    console.error(`TEST_PATIENCE_FACTOR is '${factor}': a whole number of at least 1 ` +
      '(how many times longer every wait and limit of the tests is), or unset for 1');
    process.exit(2);
  }
  return Number(factor);
}

// Generous for a loaded machine, and longer by the patience factor; a
// wait that runs out says what it was for.
export const kPatienceMs = 60000 * patienceFactor();

export function withPatience(promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`waited ${kPatienceMs / 1000} s for ${what}`)),
      kPatienceMs);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Polls check() until it gives something other than false or undefined.
export async function waitFor(check, what) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value !== false && value !== undefined) return value;
    if (Date.now() - start > kPatienceMs) {
      throw new Error(`waited ${kPatienceMs / 1000} s for ${what}`);
    }
    await sleep(50);
  }
}

// Installed in every page before its first run: counts the bytes of each
// file the page reads, keeps each Blob it offers for download, and notes
// every policy violation, error and console error.
export function installHooks() {
  if (window.hooks) return;
  window.hooks = { reads: {}, blobs: {}, violations: [], problems: [] };
  const { hooks } = window;
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function countedArrayBuffer() {
    const name = this.name ?? '(blob)';
    hooks.reads[name] = (hooks.reads[name] ?? 0) + this.size;
    return arrayBuffer.call(this);
  };
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL.call(URL, blob);
    hooks.blobs[url] = blob;
    return url;
  };
  document.addEventListener('securitypolicyviolation', (event) => {
    hooks.violations.push({
      directive: event.effectiveDirective || event.violatedDirective,
      blocked: event.blockedURI,
    });
  });
  window.addEventListener('error', (event) => hooks.problems.push(`error: ${event.message}`));
  window.addEventListener('unhandledrejection',
    (event) => hooks.problems.push(`unhandled rejection: ${event.reason}`));
  const consoleError = console.error;
  console.error = (...parts) => {
    hooks.problems.push(`console error: ${parts.join(' ')}`);
    consoleError.apply(console, parts);
  };
}

// The page is ready once its button can be pressed, as for a user.
async function waitUntilReady(tab) {
  await waitFor(() => tab.evaluate(() => {
    const button = document.getElementById('remove');
    return button !== null && !button.disabled;
  }), 'the page to enable its button');
}

// Headless Chromium and Firefox have no pointer at all, so the page would
// take them for a touch screen: each is told of a mouse, as a desktop has.
// Chromium's touch emulation still turns this into a phone's finger.
const kChromiumArgs = [
  '--blink-settings=primaryPointerType=4,availablePointerTypes=4,primaryHoverType=2,availableHoverTypes=2',
  '--disable-gpu', '--no-first-run', '--disable-quic',
  '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--disable-default-apps'];

// The tests name files in every script: each engine runs in a UTF-8
// locale whatever the user's own, or a C locale's browser cannot take
// such a name.
const kBrowserEnv = { ...process.env, LC_ALL: 'C.UTF-8' };

async function launchPuppeteer(engine, workDir) {
  const profile = path.join(workDir, `${engine}-profile`);
  fs.mkdirSync(profile, { recursive: true });
  const options = engine === 'chromium'
    ? {
      executablePath: '/usr/bin/chromium',
      userDataDir: profile,
      // Chromium will not start as root inside its sandbox.
      args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), ...kChromiumArgs],
    }
    : {
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      userDataDir: profile,
      // Nothing of Firefox's own goes out: no updates, reports or studies.
      extraPrefsFirefox: {
        'app.update.enabled': false,
        // A fine pointer that hovers, as with a mouse.
        'ui.primaryPointerCapabilities': 6,
        'ui.allPointerCapabilities': 6,
        'browser.safebrowsing.malware.enabled': false,
        'browser.safebrowsing.phishing.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
      },
    };
  const browser = await puppeteer.launch({ headless: true, env: kBrowserEnv, ...options });
  let cdp = null;
  // The download under way: the names it began with, and how to settle it.
  let download = null;
  if (engine === 'chromium') {
    cdp = await browser.target().createCDPSession();
    cdp.on('Browser.downloadWillBegin', (event) => download?.begun.push(event.suggestedFilename));
    cdp.on('Browser.downloadProgress', (event) => {
      if (event.state !== 'inProgress') download?.settle(event.state);
    });
  }

  return {
    async open(url, { ready = true } = {}) {
      const page = await browser.newPage();
      const events = { problems: [], requests: [] };
      page.on('console', (message) => {
        if (message.type() === 'error') events.problems.push(`console: ${message.text()}`);
      });
      page.on('pageerror', (error) => events.problems.push(`page error: ${error.message}`));
      page.on('request', (request) => events.requests.push(request.url()));
      await page.evaluateOnNewDocument(installHooks);
      await withPatience(page.goto(url, { waitUntil: 'load' }), `${url} to load`);
      const tab = {
        events,
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        async upload(selector, file) { await (await page.$(selector)).uploadFile(file); },
        click: (selector) => page.click(selector),
        press: (key) => page.keyboard.press(key),
        // Firefox by WebDriver BiDi's own command alone: puppeteer's
        // setViewport also overrides the screen's orientation, a command
        // that Firefox ESR 140 does not know.
        setWidth: (width) => (cdp === null
          ? page.mainFrame().browsingContext.setViewport({ viewport: { width, height: 740 } })
          : page.setViewport({ width, height: 740 })),
        close: () => page.close(),
        page,
      };
      if (ready) await waitUntilReady(tab);
      return tab;
    },
    // Chromium alone: the link's download saved to downloadDir through
    // CDP, the link clicked or tapped, or followed by how() where it is a
    // function; the names it began with.
    saveDownload: cdp === null ? null : async (tab, selector, downloadDir, how = 'click') => {
      fs.mkdirSync(downloadDir, { recursive: true });
      await cdp.send('Browser.setDownloadBehavior',
        { behavior: 'allow', downloadPath: downloadDir, eventsEnabled: true });
      const current = { begun: [] };
      const settled = new Promise((resolve) => { current.settle = resolve; });
      download = current;
      await (typeof how === 'function' ? how() : tab.page[how](selector));
      const state = await withPatience(settled, 'the download to complete');
      download = null;
      if (state !== 'completed') throw new Error(`the download ended ${state}`);
      return current.begun;
    },
    version: () => browser.version(),
    close: () => browser.close(),
  };
}

// The keys of W3C WebDriver's key actions.
const kWebDriverKeys = { Tab: '\uE004', Enter: '\uE007' };

// Xvfb picks a free display and writes its number once it takes clients.
function startDisplay(workDir) {
  const log = fs.openSync(path.join(workDir, 'xvfb.log'), 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', log, log, 'pipe'] });
  return withPatience(new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (data) => {
      number += data;
      if (number.endsWith('\n')) resolve({ display: `:${number.trim()}`, process: xvfb });
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}); see xvfb.log`)));
  }), 'Xvfb to take clients');
}

function miniBrowser() {
  for (const lib of ['/usr/lib', ...fs.readdirSync('/usr/lib').map((d) => `/usr/lib/${d}`)]) {
    for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const binary = `${lib}/${version}/MiniBrowser`;
      if (fs.existsSync(binary)) return binary;
    }
  }
  throw new Error('no WebKitGTK MiniBrowser found: run bash scripts/install-deps test');
}

// A port on 127.0.0.1 that nothing listens on now.
async function freePort() {
  const probe = net.createServer().listen(0, '127.0.0.1');
  await new Promise((resolve) => { probe.once('listening', resolve); });
  const { port } = probe.address();
  await new Promise((resolve) => { probe.close(resolve); });
  return port;
}

async function launchWebKit(workDir) {
  const { display, process: xvfb } = await startDisplay(workDir);
  const port = await freePort();
  const log = fs.openSync(path.join(workDir, 'webkit-driver.log'), 'w');
  const driver = spawn('WebKitWebDriver', [`--port=${port}`],
    { stdio: ['ignore', log, log], env: { ...kBrowserEnv, DISPLAY: display } });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, route, body) {
    const response = await fetch(`${base}${route}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value?.error) throw new Error(`WebDriver ${route}: ${value.error}: ${value.message}`);
    return value;
  }
  const session = await waitFor(() => call('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
      },
    },
  }).catch((error) => (error.cause?.code === 'ECONNREFUSED' ? false : Promise.reject(error))),
  'WebKitWebDriver to start a session');
  const at = `/session/${session.sessionId}`;
  // An element reference is an object of one key, the element's id.
  const find = async (selector) => Object.values(await call('POST', `${at}/element`,
    { using: 'css selector', value: selector }))[0];
  // fn's source and its arguments, run in the page; its promise awaited.
  const evaluate = async (fn, ...args) => {
    const result = await call('POST', `${at}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn}).apply(null, [...arguments].slice(0, -1)))
          .then((value) => done({ value }), (error) => done({ error: String(error?.stack ?? error) }));`,
      args,
    });
    if (result.error !== undefined) throw new Error(result.error);
    return result.value;
  };
  await call('POST', `${at}/timeouts`, { script: kPatienceMs });
  let tabs = 0;

  return {
    async open(url, { ready = true } = {}) {
      // One window is kept; a later page replaces the one before.
      if (tabs++ > 0) await call('POST', `${at}/url`, { url: 'about:blank' });
      await call('POST', `${at}/window/rect`, { width: 1024, height: 900 });
      await withPatience(call('POST', `${at}/url`, { url }), `${url} to load`);
      const tab = {
        events: null,
        evaluate,
        async upload(selector, file) {
          await call('POST', `${at}/element/${await find(selector)}/value`, { text: file });
        },
        async click(selector) { await call('POST', `${at}/element/${await find(selector)}/click`, {}); },
        async press(key) {
          const value = kWebDriverKeys[key];
          await call('POST', `${at}/actions`, {
            actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
          });
        },
        async setWidth(width) { await call('POST', `${at}/window/rect`, { width, height: 740 }); },
        async close() {},
      };
      await evaluate(installHooks);
      if (ready) await waitUntilReady(tab);
      return tab;
    },
    saveDownload: null,
    version: async () => `WebKitGTK ${session.capabilities.browserVersion}`,
    async close() {
      await call('DELETE', at).catch(() => {});
      driver.kill();
      xvfb.kill();
    },
  };
}

export function launch(engine, workDir) {
  fs.mkdirSync(workDir, { recursive: true });
  if (engine === 'webkit') return launchWebKit(workDir);
  if (engine === 'chromium' || engine === 'firefox') return launchPuppeteer(engine, workDir);
  throw new Error(`no engine named ${engine}: one of ${kEngines.join(', ')}`);
}
