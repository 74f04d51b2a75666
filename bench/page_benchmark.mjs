// What patching costs in the page: one file patched through the core (its
// lengths checked from the sizes, then its bytes patched in one core run, as
// the page does) against a plain-JavaScript floor that makes the same bytes
// (copy, fill, set) from the same input, side by side in one page, in each
// engine named (all three when none is).
//   node page_benchmark.mjs remove-logo.html [ENGINE...]
import path from 'node:path';
import os from 'node:os';
import fs from 'node:fs';
import { pathToFileURL } from 'node:url';
import { kEngines, launch } from './browsers.mjs';

const [pagePath, ...named] = process.argv.slice(2);
const kRounds = 7;
const kRepetitions = 2000;

function measure(repetitions) {
  const kBlock = 50;
  const kRcoFileSize = 256468;
  const kLogoSlotOffset = 34550;
  const kLogoSlotSize = 2574;
  const rco = new Uint8Array(kRcoFileSize).map((_, i) => (i * 7) % 255 + 1);
  const blank = new Uint8Array(1000).map((_, i) => (i * 3) % 255 + 1);
  const { patchBytes } = removeLogoPage;
  const ways = {
    core() {
      _PageCheckLengths(blank.length, rco.length);
      return patchBytes(blank, rco).patched;
    },
    floor() {
      const out = new Uint8Array(rco.length);
      out.set(rco);
      out.fill(0, kLogoSlotOffset, kLogoSlotOffset + kLogoSlotSize);
      out.set(blank, kLogoSlotOffset);
      return out;
    },
  };
  const expected = ways.floor();
  const times = { core: 0, floor: 0 };
  for (const [name, way] of Object.entries(ways)) {
    const out = way();
    if (out.length !== expected.length || out.some((b, i) => b !== expected[i])) {
      throw new Error(`${name} made other bytes than the floor`);
    }
  }
  // In alternating blocks, so that both meet the same collector.
  for (let done = 0; done < repetitions; done += kBlock) {
    for (const [name, way] of Object.entries(ways)) {
      const start = performance.now();
      for (let i = 0; i < kBlock; ++i) way();
      times[name] += performance.now() - start;
    }
  }
  times.core /= repetitions;
  times.floor /= repetitions;
  return times;
}

async function benchmark(engine) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'page-benchmark-'));
  const browser = await launch(engine, work);
  try {
    const tab = await browser.open(pathToFileURL(path.resolve(pagePath)).href);
    const ratios = [];
    console.log(`${engine}: ${await browser.version()}`);
    for (let round = 0; round < kRounds; ++round) {
      const times = await tab.evaluate(measure, kRepetitions);
      ratios.push(times.core / times.floor);
      console.log(`  round ${round + 1}: core ${(times.core * 1000).toFixed(1)} µs, ` +
        `floor ${(times.floor * 1000).toFixed(1)} µs, ratio ${ratios.at(-1).toFixed(2)}`);
    }
    ratios.sort((a, b) => a - b);
    console.log(`${engine}: median ratio over ${kRounds} rounds of ${kRepetitions}: ` +
      `${ratios[kRounds >> 1].toFixed(2)} (${ratios[0].toFixed(2)} to ${ratios.at(-1).toFixed(2)})`);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

for (const engine of named.length > 0 ? named : kEngines) await benchmark(engine);
