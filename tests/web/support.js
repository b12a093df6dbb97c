// What the page tests share: a small static server on 127.0.0.1 (no special
// headers, as a plain web host serves), Debian's Chromium through
// playwright-core, and the command-line tool beside the page.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.RELIEF_WEB_DIR || path.join(ROOT, 'build-web');
const TOOL = process.env.RELIEF_TOOL || path.join(ROOT, 'build', 'relief-tool');
const GOLDEN_TRACE = path.join(ROOT, 'tests', 'golden', 'sample.trace');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves `folder` until close(); resolves to its address.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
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
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

function launch() {
  return chromium.launch({
    executablePath: CHROMIUM,
    // A page in a test is never the foreground tab of a visible window:
    // timers must not be throttled as a hidden page's are.
    args: ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
           '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required'],
  });
}

// The page of `folder` (the built page unless given), served and open in
// Chromium, ready to play; both are closed when the test ends.
async function openPage(t, folder = SITE) {
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(() => !document.getElementById('play').disabled);
  return page;
}

function tool(...args) {
  return execFileSync(TOOL, args, { encoding: 'utf8' });
}

function goldenLines() {
  return fs.readFileSync(GOLDEN_TRACE, 'utf8').trimEnd().split('\n');
}

// Waits for the run to leave `playing`, well within a deadline: a whole run is under 6 s.
async function runToEnd(page, timeout = 30000) {
  await page.waitForFunction(() => window.relief && window.relief.state !== 'playing', null, { timeout, polling: 100 });
  return page.evaluate(() => window.relief.state);
}

module.exports = { ROOT, SITE, TOOL, serve, launch, openPage, tool, goldenLines, runToEnd };
