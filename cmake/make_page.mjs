// Makes the one-file page: the shell with the license's text in place of
// @LICENSE@, the runtime's script inlined in place of @PAGE_SCRIPT@, and
// in that script the WebAssembly as base64 in place of @PAGE_WASM@.
//   node make_page.mjs SHELL SCRIPT WASM LICENSE PAGE
import fs from 'node:fs';

const [shellFile, scriptFile, wasmFile, licenseFile, page] = process.argv.slice(2);
const shell = fs.readFileSync(shellFile, 'utf8');
const license = fs.readFileSync(licenseFile, 'utf8').trimEnd();
const script = fs.readFileSync(scriptFile, 'utf8');
const wasm = fs.readFileSync(wasmFile).toString('base64');
const once = (text, marker, file) => {
  if (text.split(marker).length !== 2) throw new Error(`${file}: not one ${marker}`);
};
once(shell, '@PAGE_SCRIPT@', shellFile);
once(shell, '@LICENSE@', shellFile);
// It goes in a comment, which -- would end.
if (license.includes('--')) throw new Error(`${licenseFile}: holds --, which would end its comment`);
once(script, '@PAGE_WASM@', scriptFile);
if (/<\/script/i.test(script)) throw new Error(`${scriptFile}: holds </script, which would end it early`);
// Functions as replacements: the bytes are taken as they are, $ and all.
const inlined = script.replace('@PAGE_WASM@', () => wasm);
fs.writeFileSync(page, shell.replace('@LICENSE@', () => license)
  .replace('@PAGE_SCRIPT@', () => `<script>${inlined}</script>`));
