// relief-tool web writes a site that plays from a plain static server, and
// one file that plays from disk: each with the exported folder's own pair,
// frame for frame, in real time. An installed prefix, moved, still exports.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { ROOT, SITE, TOOL, serve, browserFor, openUrl, eachBrowser, tool, goldenLines, runToEnd } = require('./support');

// What an intro takes: 412 retraces at 70.09 a second.
const TIMELINE_MS = (412 / 70.09) * 1000;

function scratchFolder(t) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

// The sample picture with its palette turned round: a trace of its own.
function turnedLogo(scratch) {
  const logo = path.join(scratch, 'logo');
  fs.mkdirSync(logo);
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.bin'), path.join(logo, 'logo.bin'));
  fs.writeFileSync(path.join(logo, 'logo.pal'), Buffer.from(fs.readFileSync(path.join(ROOT, 'assets', 'logo.pal'))).reverse());
  return logo;
}

// relief-tool web, and what it said on standard error.
function exportWeb(program, ...args) {
  const result = spawnSync(program, ['web', ...args], { encoding: 'utf8' });
  assert.strictEqual(result.status, 0, result.stderr);
  return result.stderr;
}

// Enter on the freshly opened page plays; the run ends as the trace, in real time.
async function playWithEnter(page) {
  await page.keyboard.press('Enter');
  const started = Date.now();
  await page.waitForFunction(() => window.relief.state === 'playing', { timeout: 5000 });
  assert.strictEqual(await runToEnd(page), 'ended');
  return { lines: await page.evaluate(() => window.relief.lines), ms: Date.now() - started };
}

eachBrowser('an exported site plays its own logo', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const logo = turnedLogo(scratch);
  const site = path.join(scratch, 'site');
  const said = exportWeb(TOOL, '--dir', logo, '--out', site, '--page', SITE);
  assert.match(said, /^wrote the site .*site \(\d+ KiB\): .*python3 -m http\.server -d .*site/);
  assert.deepStrictEqual(fs.readdirSync(site).sort(),
                         ['.relief-site', 'index.html', 'logo.bin', 'logo.pal', 'maker-worker.js', 'maker.js',
                          'relief-maker.js', 'relief-maker.wasm', 'relief-page.js', 'relief-page.wasm', 'relief.js']);
  const server = await serve(site);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), server.url);
  const { lines } = await playWithEnter(page);
  assert.deepStrictEqual(lines, tool('trace', '--dir', logo).trimEnd().split('\n'));
  assert.ok(!server.requested.includes('/favicon.ico'), server.requested.join(' '));
  // Its maker makes a logo of a picture: the tool's own logo.bin is one PNG as good as any.
  const picture = path.join(scratch, 'picture.png');
  tool('preview', '--dir', logo, '--out', picture);
  await (await page.$('#files')).uploadFile(picture);
  await page.waitForFunction(() => location.hash.startsWith('#logo=1.'), { timeout: 20000 });
});

eachBrowser('one exported file plays from file:// in real time', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const logo = turnedLogo(scratch);
  const file = path.join(scratch, 'intro.html');
  const said = exportWeb(TOOL, '--dir', logo, '--out', file, '--page', SITE);
  assert.match(said, /^wrote .*intro\.html \(\d+ KiB\): one file that plays by itself.*file:\/\//);
  const page = await openUrl(await browserFor(t, name), pathToFileURL(file).href);
  const { lines, ms } = await playWithEnter(page);
  assert.deepStrictEqual(lines, tool('trace', '--dir', logo).trimEnd().split('\n'));
  assert.ok(ms >= TIMELINE_MS - 100, `the run took ${ms} ms, less than the intro's ${TIMELINE_MS.toFixed(0)} ms`);
  // The tab's icon is the logo's, made from its own palette.
  assert.match(await page.$eval('#icon', (icon) => icon.href), /^data:image\/png;base64,/);
});

// The page's own build, beside the site it assembled.
const WEB_BUILD = process.env.RELIEF_WEB_BUILD || path.join(SITE, '.build');

eachBrowser('an installed prefix, moved elsewhere, exports a site that plays', { timeout: 120000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const prefix = path.join(scratch, 'prefix');
  execFileSync('cmake', ['--install', path.dirname(TOOL), '--prefix', prefix], { stdio: 'ignore' });
  execFileSync('cmake', ['--install', WEB_BUILD, '--component', 'page', '--prefix', prefix], { stdio: 'ignore' });
  const moved = path.join(scratch, 'moved');
  fs.renameSync(prefix, moved);
  const site = path.join(scratch, 'site');
  exportWeb(path.join(moved, 'bin', 'relief-tool'), '--dir', path.join(moved, 'share', 'relief'), '--out', site);
  const server = await serve(site);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), server.url);
  assert.deepStrictEqual((await playWithEnter(page)).lines, goldenLines());
});

eachBrowser('a kiosk page shows the screen, Play and Fullscreen only', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const site = path.join(scratch, 'site');
  exportWeb(TOOL, '--dir', path.join(ROOT, 'assets'), '--out', site, '--page', SITE, '--kiosk');
  const server = await serve(site);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), server.url);
  const shown = await page.evaluate(() => Array.from(document.querySelectorAll('#stage, #panel *'))
    .filter((element) => element.getClientRects().length > 0 && element.getBoundingClientRect().width > 1)
    .map((element) => element.id || element.tagName.toLowerCase()));
  assert.deepStrictEqual(shown.filter((id) => id !== 'controls'), ['stage', 'play', 'fullscreen']);
});
