// What the page tests share: a small static server on 127.0.0.1 (no special
// headers, as a plain web host serves), Debian's Chromium and Firefox through
// puppeteer-core (CDP and WebDriver BiDi; no browser of its own), and the
// command-line tool beside the page.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const test = require('node:test');
const { execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.RELIEF_WEB_DIR || path.join(ROOT, 'build-web');
const TOOL = process.env.RELIEF_TOOL || path.join(ROOT, 'build', 'relief-tool');
const GOLDEN_TRACE = path.join(ROOT, 'tests', 'golden', 'sample.trace');

// Every suite runs in each of these; RELIEF_BROWSERS=chromium (or firefox) picks one.
const BROWSERS = {
  chromium: { product: 'chrome', executable: process.env.CHROMIUM || '/usr/bin/chromium' },
  firefox: { product: 'firefox', executable: process.env.FIREFOX || '/usr/bin/firefox-esr' },
};
const BROWSER_NAMES = (process.env.RELIEF_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves `folder` until close(); resolves to its address and the paths asked for.
function serve(folder) {
  const requested = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requested.push(url.pathname);
    const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(folder, relative);
    if (!file.startsWith(path.resolve(folder) + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, requested, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

function chromiumArgs() {
  const args = [
    // A page in a test is never the foreground tab of a visible window:
    // timers must not be throttled as a hidden page's are.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required',
    // Nothing but the page: no updates, no first-run work.
    '--disable-background-networking', '--disable-component-update', '--no-first-run',
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

function launch(name = 'chromium', options = {}) {
  const { product, executable } = BROWSERS[name];
  return puppeteer.launch({
    browser: product,
    executablePath: executable,
    headless: true,
    args: product === 'chrome' ? chromiumArgs() : [],
    // Firefox: no telemetry or update pings, timers of a page in the background at full rate.
    extraPrefsFirefox: { 'dom.min_background_timeout_value': 0, 'dom.timeout.enable_budget_timer_throttling': false },
    defaultViewport: options.viewport || { width: 1024, height: 768 },
  });
}

// The browser for one test, closed when it ends.
async function browserFor(t, name, options) {
  const browser = await launch(name, options);
  t.after(() => browser.close());
  return browser;
}

// The page at `url`, ready to play.
async function openUrl(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('play').disabled || window.relief.state !== 'idle',
                             { timeout: 30000 });
  return page;
}

// The page of `folder` (the built page unless given), served and open in
// `name`, ready to play; both are closed when the test ends.
async function openPage(t, name, folder = SITE, query = '') {
  const server = await serve(folder);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  return openUrl(browser, `${server.url}index.html${query}`);
}

// One test for each browser, named after it: fn(t, browserName).
function eachBrowser(title, options, fn) {
  for (const name of BROWSER_NAMES) test(`${title} (${name})`, options, (t) => fn(t, name));
}

function tool(...args) {
  return execFileSync(TOOL, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function goldenLines() {
  return fs.readFileSync(GOLDEN_TRACE, 'utf8').trimEnd().split('\n');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A PNG of `channels` (1 grey, 3 RGB, 4 RGBA) from pixel(x, y) (an array of
// them, 0 to 255), with the chunks `before` (e.g. [['iCCP', data]]) ahead of
// its pixels; at `depth` 16 each sample is the 8-bit one times 257, less x % 7.
function pngOf(width, height, channels, pixel, before = [], depth = 8) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, { 1: 0, 3: 2, 4: 6 }[channels], 0, 0, 0], 8);
  const bytes = depth / 8;
  const stride = width * channels * bytes + 1;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      pixel(x, y).slice(0, channels).forEach((sample, c) => {
        const at = y * stride + 1 + (x * channels + c) * bytes;
        if (depth === 16) rows.writeUInt16BE(Math.max(0, sample * 257 - (x % 7)), at);
        else rows[at] = sample;
      });
    }
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngChunk('IHDR', header),
                        ...before.map(([type, data]) => pngChunk(type, data)),
                        pngChunk('IDAT', zlib.deflateSync(rows)), pngChunk('IEND', Buffer.alloc(0))]);
}

// Waits for the run to leave `playing`, well within a deadline: a whole run is under 6 s.
async function runToEnd(page, timeout = 30000) {
  await page.waitForFunction(() => window.relief && window.relief.state !== 'playing', { timeout, polling: 100 });
  return page.evaluate(() => window.relief.state);
}

function textOf(page, selector) {
  return page.$eval(selector, (element) => element.textContent);
}

module.exports = {
  ROOT, SITE, TOOL, serve, launch, browserFor, openUrl, openPage, eachBrowser, tool, goldenLines, sleep, runToEnd,
  textOf, pngOf, pngChunk,
};
