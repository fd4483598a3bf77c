#!/usr/bin/env node
// The page's speed and size goals, measured in Debian's Chromium against a
// localhost server:
//   - usable within 1 s of opening (the wasm, the worker and the font loaded
//     and the first conversion shown), each of several fresh loads;
//   - the 41,500-byte program of bench/large.bas converted in the page
//     within 5 times the time native tambrix takes for it;
//   - everything the page loads under 1 MB compressed (gzip -9).
//
//     node web/bench/page_bench.mjs [runs]
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { serve, launch } from '../test/browser.mjs';
import { buildWeb, root, tambrix } from '../test/support.mjs';

const runs = Number(process.argv[2] ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const site = join(buildWeb, 'site');
let failed = false;
const verdict = (ok) => {
  if (!ok) failed = true;
  return ok ? 'goal met' : 'GOAL NOT MET';
};

// Size: what a browser downloads, each file compressed on its own.
let plain = 0, gzip = 0, brotli = 0;
for (const name of readdirSync(site)) {
  const bytes = readFileSync(join(site, name));
  plain += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
  brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
console.log(`page size: ${plain} bytes, ${gzip} gzip -9, ${brotli} brotli: ${verdict(gzip < 1e6)} (under 1,000,000 compressed)`);

const server = await serve(site);
const chromium = await launch();
try {
  // First loads, so every file comes from the server.
  const loads = [];
  for (let i = 0; i < Math.min(runs, 5); ++i) {
    // A context of its own: no cache and no service worker from before.
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    await page.goto(server.origin + '/');
    await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 30000 });
    loads.push(await page.evaluate(() => window.tambrixReadyAt));
    await context.close();
  }
  const slowest = Math.max(...loads);
  console.log(`page usable after ${loads.map((t) => t.toFixed(0)).join(', ')} ms (median ${median(loads).toFixed(0)}, slowest ${slowest.toFixed(0)}): ${verdict(slowest < 1000)} (within 1,000 ms)`);

  // The largest program: in the page's worker, and natively.
  const listing = readFileSync(join(root, 'bench/large.bas'), 'utf8');
  const page = await chromium.browser.newPage();
  await page.goto(server.origin + '/');
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  const inPage = await page.evaluate(async (text, count) => {
    const times = [];
    let bytes = 0;
    for (let i = 0; i < count + 1; ++i) {
      const start = performance.now();
      const result = await window.tambrix.convert(text, { q: true });
      if (i > 0) times.push(performance.now() - start);
      bytes = result.tape.length;
    }
    return { times, bytes };
  }, listing, runs);
  const native = [];
  for (let i = 0; i < runs + 1; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(tambrix, ['-q', join(root, 'bench/large.bas'), '-'], { maxBuffer: 1 << 20 });
    if (run.status !== 0) throw new Error('native tambrix failed: ' + run.stderr);
    if (i > 0) native.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const pageTime = median(inPage.times), nativeTime = median(native);
  console.log(`bench/large.bas (${inPage.bytes}-byte tape): in the page ${pageTime.toFixed(1)} ms, native ${nativeTime.toFixed(1)} ms (whole process), ${(pageTime / nativeTime).toFixed(2)}x: ${verdict(pageTime <= 5 * nativeTime)} (within 5x)`);
  // The same through the page itself: pasted, converted, its messages and
  // the Spectrum's view of it drawn (the typing pause of 120 ms included).
  const shown = await page.evaluate(async (text, count) => {
    const times = [];
    const source = document.getElementById('source');
    for (let i = 0; i < count; ++i) {
      const before = Number(document.body.dataset.conversions);
      const start = performance.now();
      source.value = text + (i % 2 ? '' : ' ');
      source.dispatchEvent(new Event('input', { bubbles: true }));
      while (Number(document.body.dataset.conversions) === before) await new Promise((r) => setTimeout(r, 1));
      await new Promise((r) => requestAnimationFrame(() => r()));
      times.push(performance.now() - start);
    }
    return times;
  }, listing, Math.min(runs, 5));
  console.log(`bench/large.bas pasted into the page to its messages and picture: median ${median(shown).toFixed(0)} ms (120 ms of it the pause the page waits for typing to stop)`);
} finally {
  await chromium.close();
  await server.close();
}
// Timings vary with the machine's load: only the size, which does not, fails the run.
process.exit(failed && gzip >= 1e6 ? 1 : 0);
