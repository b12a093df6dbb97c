// relief-tool web writes a site that plays from a plain static server: the
// exported folder's own pair, frame for frame.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ROOT, SITE, serve, launch, tool, runToEnd } = require('./support');

test('an exported site plays its own logo', { timeout: 60000 }, async (t) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  // The sample picture with its palette turned round: a trace of its own.
  const logo = path.join(scratch, 'logo');
  fs.mkdirSync(logo);
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.bin'), path.join(logo, 'logo.bin'));
  fs.writeFileSync(path.join(logo, 'logo.pal'), Buffer.from(fs.readFileSync(path.join(ROOT, 'assets', 'logo.pal'))).reverse());
  const site = path.join(scratch, 'site');
  tool('web', '--dir', logo, '--out', site, '--page', SITE);
  assert.deepStrictEqual(fs.readdirSync(site).sort(),
                         ['.relief-site', 'index.html', 'logo.bin', 'logo.pal', 'relief-page.js', 'relief-page.wasm',
                          'relief.js']);
  const expected = tool('trace', '--dir', logo).trimEnd().split('\n');

  const server = await serve(site);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => !document.getElementById('play').disabled);
  await page.focus('#stage');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.relief.state === 'playing');
  assert.strictEqual(await runToEnd(page), 'ended');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), expected);
});
