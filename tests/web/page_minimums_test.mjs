// The oldest browsers the page works in, derived from MDN's
// browser-compat-data (the pinned package, offline): for each engine, the
// version that brought the last of what the page needs. Every API its
// script calls, every piece of syntax it is written in, every CSS property,
// selector and media feature of its style is in the tables below; the
// script's and the style's own words are read to see that none is missing.
// The minimums must be the ones the page names (and so Emscripten's), and
// the README's and doc/design.md's; its WebAssembly must validate with the
// features that all of them have (binaryen's wasm-opt).
//   node page_minimums_test.mjs SOURCE_DIR WASM
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

const bcd = createRequire(import.meta.url)('@mdn/browser-compat-data');
const [sourceDir, wasmPath] = process.argv.slice(2);
const read = (file) => fs.readFileSync(path.join(sourceDir, file), 'utf8');
const kScripts = ['src/remove_logo_page_pre.js', 'src/remove_logo_page_drops.js',
  'src/remove_logo_page.js'];
const kBrowsers = { chrome: 'Chromium', firefox: 'Firefox', safari: 'Safari' };

// Each name the script uses after a dot, after new, or as a global, with
// the features of browser-compat-data it stands for.
const kApis = {
  add: ['api.DOMTokenList.add', 'api.DataTransferItemList.add'],
  addEventListener: ['api.EventTarget.addEventListener'],
  arrayBuffer: ['api.Blob.arrayBuffer'],
  atob: ['api.atob'],
  Blob: ['api.Blob.Blob'],
  catch: ['javascript.builtins.Promise.catch'],
  charCodeAt: ['javascript.builtins.String.charCodeAt'],
  classList: ['api.Element.classList'],
  className: ['api.Element.className'],
  closest: ['api.Element.closest'],
  console: ['api.console'],
  createObjectURL: ['api.URL.createObjectURL_static'],
  dataTransfer: ['api.DragEvent.dataTransfer'],
  DataTransfer: ['api.DataTransfer.DataTransfer'],
  disabled: ['api.HTMLButtonElement.disabled'],
  document: ['api.Document'],
  download: ['api.HTMLAnchorElement.download'],
  error: ['api.console.error_static'],
  files: ['api.HTMLInputElement.files', 'api.DataTransfer.files'],
  fill: ['javascript.builtins.TypedArray.fill'],
  from: ['javascript.builtins.TypedArray.from'],
  getElementById: ['api.Document.getElementById'],
  hidden: ['api.HTMLElement.hidden'],
  href: ['api.HTMLAnchorElement.href'],
  id: ['api.Element.id'],
  instance: ['webassembly.api.instantiate_static'],
  instantiate: ['webassembly.api.instantiate_static'],
  items: ['api.DataTransfer.items'],
  length: ['javascript.builtins.Array.length'],
  name: ['api.File.name'],
  preventDefault: ['api.Event.preventDefault'],
  // Blob.prototype, where the probe looks: no feature of its own.
  prototype: [],
  querySelector: ['api.Document.querySelector', 'css.selectors.focus-visible'],
  remove: ['api.DOMTokenList.remove'],
  removeAttribute: ['api.Element.removeAttribute'],
  revokeObjectURL: ['api.URL.revokeObjectURL_static'],
  set: ['javascript.builtins.TypedArray.set'],
  size: ['api.Blob.size'],
  slice: ['api.Blob.slice', 'javascript.builtins.TypedArray.slice'],
  stopPropagation: ['api.Event.stopPropagation'],
  test: ['javascript.builtins.RegExp.test'],
  textContent: ['api.Node.textContent'],
  then: ['javascript.builtins.Promise.then'],
  Uint8Array: ['javascript.builtins.Uint8Array.Uint8Array'],
  URL: ['api.URL'],
  WebAssembly: ['webassembly.api'],
};
// The members of the page's own objects, and the names of Emscripten's
// runtime; the script's declarations are found in it.
const kOwn = new Set(['at', 'blank', 'button', 'capacity', 'caption', 'rco', 'result', 'text',
  'instantiateWasm', 'onRuntimeInitialized', 'Module', 'HEAPU8', 'UTF8ToString']);

// The script's syntax, each feature as its words show it.
const kSyntax = [
  [/=>/, 'javascript.functions.arrow_functions'],
  [/\basync\b/, 'javascript.operators.async_function'],
  [/\bawait\b/, 'javascript.operators.await'],
  [/`/, 'javascript.grammar.template_literals'],
  [/\bconst\b/, 'javascript.statements.const'],
  [/\blet\b/, 'javascript.statements.let'],
  [/\[\.\.\./, 'javascript.operators.spread.spread_in_arrays'],
  [/(?:const|let) \{/, 'javascript.operators.destructuring'],
  [/\{ \w+, \w+ \}/, 'javascript.operators.object_initializer.shorthand_property_names'],
  [/catch \{/, 'javascript.statements.try_catch.optional_catch_binding'],
  [/for \(const \w+ of\b/, 'javascript.statements.for_of'],
  [/= \{\}\) =>|\w+ = \{\}\)/, 'javascript.functions.default_parameters'],
  [/\?\./, 'javascript.operators.optional_chaining'],
  [/\?\?/, 'javascript.operators.nullish_coalescing'],
  [/\bclass\b/, 'javascript.classes'],
];
// Syntax that, where a script shows it, must be in the table above.
const kSyntaxAnywhere = [/\?\./, /\?\?/, /\bclass\b/, /\basync\b/, /\*\*/, /#\w+\s*[=;(]/];

// The style's properties, selectors and media features: those it needs
// for the page to be used, and those that only change how it looks.
const kStyleForUse = {
  'css.properties.border': 'the boxes that a file is dropped on',
  'css.properties.clip': 'the file inputs hidden, yet reached by the keyboard',
  'css.properties.display': 'the layout of the choosers',
  'css.properties.height': 'the file inputs hidden',
  'css.properties.min-height': 'targets a finger can meet',
  'css.properties.min-width': 'targets a finger can meet',
  'css.properties.outline': 'the keyboard\'s focus shown',
  'css.properties.overflow': 'the file inputs hidden',
  'css.properties.position': 'the file inputs hidden',
  'css.properties.width': 'the file inputs hidden',
  'css.selectors.focus-visible': 'the keyboard\'s focus shown',
};
const kStyleForLooks = ['align-items', 'background', 'border-color', 'border-left',
  'border-radius', 'box-sizing', 'color', 'color-scheme', 'cursor', 'flex', 'flex-basis',
  'flex-wrap', 'font', 'font-family', 'font-size', 'font-weight', 'gap', 'justify-content',
  'line-height', 'margin', 'margin-top', 'max-width', 'outline-offset', 'overflow-wrap',
  'padding', 'white-space', 'any-pointer'];

// The policy's 'wasm-unsafe-eval', which Chromium and Safari need to
// compile the WebAssembly under a policy at all; Firefox applied no policy
// to WebAssembly before it.
const kPolicy = { key: 'http.headers.Content-Security-Policy.script-src.wasm-unsafe-eval',
  except: ['firefox'] };

function feature(key) {
  const found = key.split('.').reduce((at, part) => at?.[part], bcd);
  assert.ok(found?.__compat, `browser-compat-data has no ${key}`);
  return found.__compat;
}

// The version that brought it with no flag, prefix or other name, a part
// of it included (as an outline that does not yet follow a rounded
// border's shape); a range ("≤79") counts as its end. Infinity where it
// never came.
function added(key, browser) {
  const support = [feature(key).support[browser]].flat()
    .filter((s) => s && !s.flags && !s.prefix && !s.alternative_name);
  const versions = support.map((s) => s.version_added)
    .filter((v) => typeof v === 'string' && v !== 'preview')
    .map((v) => Number(v.replace(/^≤/, '')));
  return versions.length === 0 ? Infinity : Math.min(...versions);
}

// Comments and the contents of strings taken out: the script's own words.
const script = kScripts.map(read).join('\n')
  .replace(/\/\/.*$/gm, '')
  .replace(/`((?:[^`\\]|\\.)*)`/g,
    (_, body) => `\`${[...body.matchAll(/\$\{([^}]*)\}/g)].map((m) => m[1]).join(' ')}\``)
  .replace(/'(?:\\.|[^'\\])*'|"(?:\\.|[^"\\])*"/g, "''")
  .replace(/\/(?:\\.|[^/\\\n])+\/[a-z]*(?=\.test)/g, '//');
const page = read('src/remove_logo_page.html');
const style = page.slice(page.indexOf('<style>'), page.indexOf('</style>'))
  .replace(/\/\*[\s\S]*?\*\//g, '');

// The script's names: after a dot, after new, and the globals it calls or
// reads a member of, but for the page's own and its local names.
function scriptNames() {
  const members = [...script.matchAll(/(?<!\.\.)\.\s*([A-Za-z_$][\w$]*)/g)].map((m) => m[1]);
  const constructed = [...script.matchAll(/\bnew\s+([A-Za-z_$][\w$]*)/g)].map((m) => m[1]);
  const declared = new Set([...script.matchAll(
    /\b(?:function|const|let|catch \()\s*([A-Za-z_$][\w$]*)|\(([\w$, ]+)\)\s*=>|([\w$]+)\s*=>/g)]
    .flatMap((m) => (m[1] ?? m[2] ?? m[3]).split(',').map((n) => n.trim())));
  const globals = [...script.matchAll(/(?<![.\w$])([A-Za-z_$][\w$]*)\s*[.(]/g)].map((m) => m[1])
    .filter((n) => !declared.has(n) && !/^(if|for|return|catch|function|async|_Page\w+)$/.test(n));
  return new Set([...members, ...constructed, ...globals].filter((n) => !kOwn.has(n)));
}

function styleNames() {
  const properties = [...style.matchAll(/[{;]\s*([a-z-]+)\s*:/g)].map((m) => `css.properties.${m[1]}`);
  const selectors = [...style.matchAll(/:([a-z-]+)(?![^{]*})/g)].map((m) => `css.selectors.${m[1]}`)
    .filter((s) => s !== 'css.selectors.root');
  const media = [...style.matchAll(/@media\s*\(([a-z-]+)/g)].map((m) => m[1]);
  return [...new Set([...properties, ...selectors, ...media])];
}

function needed() {
  return [...new Set(Object.values(kApis).flat())]
    .concat(kSyntax.filter(([words]) => words.test(script)).map(([, key]) => key))
    .concat(Object.keys(kStyleForUse));
}

function minimums() {
  return Object.fromEntries(Object.keys(kBrowsers).map((browser) => {
    const keys = needed().concat(kPolicy.except.includes(browser) ? [] : [kPolicy.key]);
    return [browser, Math.max(...keys.map((key) => added(key, browser)))];
  }));
}

const named = (m) => `Chromium ${m.chrome}, Firefox ${m.firefox} or Safari ${m.safari}`;

test('every API the script uses is in the table, and the table names what it uses', () => {
  const names = scriptNames();
  assert.deepEqual([...names].filter((n) => !(n in kApis)), [], 'used, missing from the table');
  assert.deepEqual(Object.keys(kApis).filter((n) => !names.has(n)), [], 'in the table, not used');
});

test('every piece of syntax the script shows is in the table', () => {
  for (const words of kSyntaxAnywhere) {
    if (words.test(script)) {
      assert.ok(kSyntax.some(([listed]) => listed.source === words.source),
        `${words} is in the script and not in the syntax table`);
    }
  }
});

test('every property, selector and media feature of the style is in a table', () => {
  const unlisted = styleNames().filter((name) => !(name in kStyleForUse)
    && !kStyleForLooks.includes(name.replace(/^css\.(properties|selectors)\./, '')));
  assert.deepEqual(unlisted, []);
  for (const key of Object.keys(kStyleForUse)) feature(key);
});

test('the page names the minimums that its needs give, and so do the documents', () => {
  const derived = named(minimums());
  assert.match(read('src/remove_logo_page_pre.js'), new RegExp(`pageMinimums = '${derived}'`));
  for (const document of ['README.md', 'doc/design.md']) {
    assert.ok(read(document).replace(/\s+/g, ' ').includes(derived),
      `${document} does not say ${derived}`);
  }
});

// Each WebAssembly feature of browser-compat-data as wasm-opt enables it.
const kWasmFeatures = {
  'webassembly.BigInt-to-i64-integration': null,
  'webassembly.bulk-memory-operations': '--enable-bulk-memory',
  'webassembly.multi-value': '--enable-multivalue',
  'webassembly.mutable-globals': '--enable-mutable-globals',
  'webassembly.non-trapping-float-to-int-conversions': '--enable-nontrapping-float-to-int',
  'webassembly.reference-types': '--enable-reference-types',
  'webassembly.sign-extension-operations': '--enable-sign-ext',
  'webassembly.fixed-width-SIMD': '--enable-simd',
  'webassembly.exception-handling': '--enable-exception-handling',
  'webassembly.tail-calls': '--enable-tail-call',
  'webassembly.threads-and-atomics': '--enable-threads',
};

test('the WebAssembly uses only the features that every minimum has', () => {
  const m = minimums();
  const enabled = Object.entries(kWasmFeatures)
    .filter(([key, flag]) => flag !== null && bcd.webassembly[key.split('.')[1]]
      && Object.keys(m).every((browser) => added(key, browser) <= m[browser]))
    .map(([, flag]) => flag);
  execFileSync('wasm-opt', ['--mvp-features', ...enabled, wasmPath, '-o', '/dev/null'],
    { stdio: ['ignore', 'ignore', 'pipe'] });
});
