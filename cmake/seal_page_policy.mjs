// Writes the page's Content-Security-Policy hashes into its head: each
// inline script and style is allowed by the SHA-256 of its final bytes,
// and nothing else runs or applies.
//   node seal_page_policy.mjs PAGE
import { createHash } from 'node:crypto';
import fs from 'node:fs';

const [page] = process.argv.slice(2);
const html = fs.readFileSync(page, 'utf8');
const hashes = (tag) => [...html.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
  .map((match) => `'sha256-${createHash('sha256').update(match[1], 'utf8').digest('base64')}'`)
  .join(' ');
const placeholders = { '@SCRIPT_HASHES@': hashes('script'), '@STYLE_HASHES@': hashes('style') };
let sealed = html;
for (const [placeholder, value] of Object.entries(placeholders)) {
  if (!value) throw new Error(`${page}: no inline ${placeholder} to allow`);
  if (sealed.split(placeholder).length !== 2) throw new Error(`${page}: not one ${placeholder}`);
  sealed = sealed.replace(placeholder, value);
}
if (/<script[^>]/.test(sealed.replace(/<script>/g, ''))) {
  throw new Error(`${page}: a script tag with attributes, which the policy does not allow by hash`);
}
fs.writeFileSync(page, sealed);
