// A localhost server for the built page and Debian's Chromium driven by
// puppeteer-core, for the page's tests and its benchmark.
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.bin': 'application/octet-stream',
  '.json': 'application/json',
};

// Serves folder on 127.0.0.1 at a port of the system's choice; every
// request is counted in requests.
export async function serve(folder) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path === '/' ? 'index.html' : path);
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Headless Chromium with a profile of its own, removed by close().
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'tambrix-chromium-'));
  // Several downloads from one page would otherwise wait for a permission
  // prompt that a headless browser never shows.
  mkdirSync(join(profile, 'Default'));
  writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify({
    profile: { default_content_setting_values: { automatic_downloads: 1 } },
  }));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath, headless: true, args, userDataDir: profile,
    protocolTimeout: 120000,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the page has finished its conversion count past `after`
// and is idle.
export async function waitConverted(page, after) {
  await page.waitForFunction(
    (n) => Number(document.body.dataset.conversions ?? 0) > n && document.body.dataset.state === 'idle' &&
      document.body.dataset.current === 'true',
    { timeout: 30000 }, after);
}

export async function conversions(page) {
  return page.evaluate(() => Number(document.body.dataset.conversions ?? 0));
}
