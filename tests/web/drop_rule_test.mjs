// The page's rule for dropped files, on generated pairs and single files:
// names that end in .rco in every case or nearly do, sizes at the limits
// and equal. What the rule must keep, whatever the names and sizes: each
// file lands once, a file named .rco is never the blank logo beside one
// that is not, and where the names do not tell, the smaller is the blank
// logo. A failing case is printed with the seed that makes it again.
//   node drop_rule_test.mjs RULE_SCRIPT [SEED]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const [rulePath, seedArgument] = process.argv.slice(2);
const sortDropped = vm.runInNewContext(`${fs.readFileSync(rulePath, 'utf8')}; sortDropped`);
const kCases = 20000;
const seed = Number(seedArgument ?? Date.now() % 2 ** 31);

// A small generator of its own, so that a seed gives the same cases again.
function generator(start) {
  let state = start >>> 0;
  return (n) => {
    state = (state * 1103515245 + 12345) >>> 0;
    return (state >>> 8) % n;
  };
}

const kEndings = ['.rco', '.RCO', '.Rco', '.rcO', 'rco', '.rco.bin', '.rc', '.rcoo', '.bin',
  '.rco\n', '.rco ', ' .rco', '', '.', '.r\u0441o'];
const kStems = ['', 'theme', 'blanklogo', 'Mein Thema – grün', '.', 'rco', '..rco'];
const kSizes = [0, 1, 2574, 2575, 256467, 256468, 256469, 2 ** 32];

function file(pick) {
  const name = kStems[pick(kStems.length)] + kEndings[pick(kEndings.length)];
  const size = pick(4) === 0 ? pick(300000) : kSizes[pick(kSizes.length)];
  return { name, size };
}

const namedRco = (f) => f.name.toLowerCase().endsWith('.rco');

test(`the drop rule on ${kCases} generated drops (seed ${seed})`, () => {
  const pick = generator(seed);
  for (let i = 0; i < kCases; ++i) {
    const dropped = pick(3) === 0 ? [file(pick)] : [file(pick), file(pick)];
    if (dropped.length === 2 && pick(4) === 0) dropped[1].size = dropped[0].size;
    const sorted = sortDropped(dropped);
    const told = `case ${i}: ${JSON.stringify(dropped)} gave ${JSON.stringify(sorted)}`;
    const landed = [sorted.blank, sorted.rco].filter((f) => f !== undefined);
    assert.equal(landed.length, dropped.length, `each file lands once: ${told}`);
    assert.ok(dropped.every((f) => landed.includes(f)), `each file lands once: ${told}`);
    if (dropped.length === 1) {
      assert.equal(sorted.rco !== undefined, namedRco(dropped[0]), `one file goes by its name: ${told}`);
      continue;
    }
    const [first, second] = dropped;
    if (namedRco(first) !== namedRco(second)) {
      assert.ok(namedRco(sorted.rco), `the file named .rco is the RCO file: ${told}`);
    } else if (first.size === second.size) {
      assert.equal(sorted.blank, first, `of two of one size, the first is the blank logo: ${told}`);
    } else {
      assert.ok(sorted.blank.size < sorted.rco.size, `the smaller is the blank logo: ${told}`);
    }
  }
});
