// What a clumsy visitor or a script does to the page: files of any size, two
// starts at once, a trace of a pair the intro refuses. The page never wedges,
// and shows what the command line shows.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {spawnSync} = require('node:child_process');
const {ROOT, SITE, TOOL, serve, launch, openPage, tool, goldenLines, runToEnd} = require('./support');

const HUGE = 20 * 1024 * 1024;  // more than the page's whole memory

function scratch(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(folder, {recursive: true, force: true}));
  return folder;
}

// The sample's files with `extra` zero bytes after each, dropped on the page; made in the page, not sent to it.
function dropSample(page, extra) {
  return page.evaluate(async (padding) => {
    const transfer = new DataTransfer();
    for (const name of ['logo.bin', 'logo.pal']) {
      const bytes = new Uint8Array(await (await fetch(name)).arrayBuffer());
      transfer.items.add(new File([bytes, new Uint8Array(padding)], name));
    }
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, extra);
}

test(
    'files larger than the page play as the intro reads them, and the next pair plays', {timeout: 90000}, async (t) => {
      const folder = scratch(t);
      for (const name of ['logo.bin', 'logo.pal']) {
        fs.writeFileSync(
            path.join(folder, name),
            Buffer.concat([fs.readFileSync(path.join(ROOT, 'assets', name)), Buffer.alloc(HUGE)]));
      }
      const page = await openPage(t);
      await dropSample(page, HUGE);
      await page.waitForFunction(() => window.relief.state === 'playing', null, {timeout: 20000});
      assert.strictEqual(await runToEnd(page), 'ended', await page.textContent('#status'));
      assert.deepStrictEqual(
          await page.evaluate(() => window.relief.lines), tool('trace', '--dir', folder).trimEnd().split('\n'));

      await dropSample(page, 0);
      await page.waitForFunction(() => window.relief.state === 'playing');
      assert.strictEqual(await runToEnd(page), 'ended');
      assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
    });

test('a second start while one is starting is dropped: one run plays whole', {timeout: 60000}, async (t) => {
  const page = await openPage(t);
  await page.evaluate(() => {
    const stage = document.getElementById('stage');
    stage.click();
    stage.click();
    document.getElementById('play').click();
  });
  assert.strictEqual(await runToEnd(page), 'ended', await page.textContent('#status'));
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
});

test('?trace of a pair the intro refuses shows the report, as the command line does', {timeout: 60000}, async (t) => {
  const folder = scratch(t);
  for (const name of fs.readdirSync(SITE)) {
    if (fs.statSync(path.join(SITE, name)).isFile()) fs.copyFileSync(path.join(SITE, name), path.join(folder, name));
  }
  fs.writeFileSync(path.join(folder, 'logo.bin'), 'not a memory image');
  const expected = spawnSync(TOOL, ['trace', '--dir', folder], {encoding: 'utf8'});
  assert.strictEqual(expected.status, 255);
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  await page.goto(`${server.url}index.html?trace`);
  await page.waitForFunction(() => window.relief.state !== 'idle', null, {timeout: 30000});
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'error');
  assert.strictEqual(await page.evaluate(() => document.getElementById('trace').textContent), expected.stdout);
  assert.match(await page.textContent('#status'), /Bad file mode in module KARVEN {3}at address/);
});
