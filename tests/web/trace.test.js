// The page's virtual-time trace is the golden trace, line for line: served,
// and as one exported file opened straight from disk.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { ROOT, SITE, serve, browserFor, eachBrowser, tool, goldenLines } = require('./support');

async function traceAt(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.relief.state !== 'idle', { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'ended',
                     await page.$eval('#status', (status) => status.textContent));
  return (await page.$eval('#trace', (trace) => trace.textContent)).trimEnd().split('\n');
}

eachBrowser('?trace writes the golden trace into <pre id="trace">', { timeout: 60000 }, async (t, name) => {
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  assert.deepStrictEqual(await traceAt(browser, `${server.url}index.html?trace`), goldenLines());
});

eachBrowser('one exported file gives the trace from file://', { timeout: 60000 }, async (t, name) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const file = path.join(scratch, 'intro.html');
  tool('web', '--dir', path.join(ROOT, 'assets'), '--out', file, '--page', SITE);
  assert.deepStrictEqual(fs.readdirSync(scratch), ['intro.html']);
  assert.ok(fs.statSync(file).size < 256 * 1024, `${fs.statSync(file).size} bytes`);
  const browser = await browserFor(t, name);
  assert.deepStrictEqual(await traceAt(browser, `${pathToFileURL(file)}?trace`), goldenLines());
});

// The page plays exactly what the intro plays: a machine chosen in the
// address, and a pair whose logo.pal is empty (every colour black), which
// relief-tool web exports.
eachBrowser('?trace&machine= and an empty logo.pal trace as the command line does', { timeout: 90000 }, async (t, name) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const logo = path.join(scratch, 'logo');
  fs.mkdirSync(logo);
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.bin'), path.join(logo, 'logo.bin'));
  fs.writeFileSync(path.join(logo, 'logo.pal'), '');
  const site = path.join(scratch, 'site');
  tool('web', '--dir', logo, '--out', site, '--page', SITE);
  const server = await serve(site);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  for (const machine of ['386sx16', '486dx33']) {
    const expected = tool('trace', '--dir', logo, '--machine', machine).trimEnd().split('\n');
    const lines = await traceAt(browser, `${server.url}index.html?trace&machine=${machine}`);
    assert.deepStrictEqual(lines, expected, machine);
  }
  const fastest = tool('trace', '--dir', logo).trimEnd().split('\n');
  assert.deepStrictEqual(await traceAt(browser, `${server.url}index.html?trace`), fastest);
});
