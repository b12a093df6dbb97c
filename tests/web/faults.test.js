// What a clumsy visitor or a script does to the page: files of any size, two
// starts at once, a trace of a pair the intro refuses. The page never wedges,
// and shows what the command line shows.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, SITE, TOOL, serve, browserFor, openUrl, openPage, eachBrowser, tool, goldenLines, runToEnd, textOf } =
  require('./support');

const HUGE = 20 * 1024 * 1024;  // more than the page's whole memory

function scratch(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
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
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, extra);
}

eachBrowser('files larger than the page play as the intro reads them, and the next pair plays', { timeout: 90000 },
            async (t, name) => {
  const folder = scratch(t);
  for (const name of ['logo.bin', 'logo.pal']) {
    fs.writeFileSync(path.join(folder, name), Buffer.concat([fs.readFileSync(path.join(ROOT, 'assets', name)), Buffer.alloc(HUGE)]));
  }
  const page = await openPage(t, name);
  await dropSample(page, HUGE);
  await page.waitForFunction(() => window.relief.state === 'playing', { timeout: 20000 });
  assert.strictEqual(await runToEnd(page), 'ended', await textOf(page, '#status'));
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), tool('trace', '--dir', folder).trimEnd().split('\n'));

  await dropSample(page, 0);
  await page.waitForFunction(() => window.relief.state === 'playing');
  assert.strictEqual(await runToEnd(page), 'ended');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
});

eachBrowser('a second start while one is starting is dropped: one run plays whole', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  await page.evaluate(() => {
    const stage = document.getElementById('stage');
    stage.click();
    stage.click();
    document.getElementById('play').click();
  });
  assert.strictEqual(await runToEnd(page), 'ended', await textOf(page, '#status'));
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
});

eachBrowser('?trace of a pair the intro refuses shows the report, as the command line does', { timeout: 60000 },
            async (t, name) => {
  const folder = scratch(t);
  for (const name of fs.readdirSync(SITE)) {
    if (fs.statSync(path.join(SITE, name)).isFile()) fs.copyFileSync(path.join(SITE, name), path.join(folder, name));
  }
  fs.writeFileSync(path.join(folder, 'logo.bin'), 'not a memory image');
  const expected = spawnSync(TOOL, ['trace', '--dir', folder], { encoding: 'utf8' });
  assert.strictEqual(expected.status, 255);
  const server = await serve(folder);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), `${server.url}index.html?trace`);
  await page.waitForFunction(() => window.relief.state !== 'idle', { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'error');
  assert.strictEqual(await page.evaluate(() => document.getElementById('trace').textContent), expected.stdout);
  assert.match(await textOf(page, '#status'), /Bad file mode in module KARVEN {3}at address/);
});
