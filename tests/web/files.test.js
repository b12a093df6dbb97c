// The visitor's own files: dropped on the page they play, a missing palette
// as in the intro; a bad logo.bin shows the run-time's report on the canvas
// and waits for a key or a click.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ROOT, SITE, openPage, eachBrowser, tool, sleep, runToEnd, textOf } = require('./support');

function canvasIsBlack() {
  const context = document.getElementById('screen').getContext('2d');
  return context.getImageData(0, 0, 320, 200).data.every((value, i) => (i % 4 === 3 ? value === 255 : value === 0));
}

// Drops files on the page as a file manager would: [{name, bytes}].
function drop(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(({ name, bytes }) => ({ name, bytes: Array.from(bytes) })));
}

eachBrowser('a dropped logo.bin without its palette plays as the intro would', { timeout: 60000 }, async (t, name) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.bin'), path.join(folder, 'logo.bin'));
  const page = await openPage(t, name);
  await drop(page, [{ name: 'LOGO.BIN', bytes: fs.readFileSync(path.join(folder, 'logo.bin')) }]);
  await page.waitForFunction(() => window.relief.state === 'playing');
  assert.strictEqual(await runToEnd(page), 'ended');
  const expected = tool('trace', '--dir', folder).trimEnd().split('\n');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), expected);
});

const endings = [
  { way: 'a click', end: (page) => page.click('#stage') },
  { way: 'a key', end: (page) => page.keyboard.press('x') },
];
for (const { way, end } of endings) eachBrowser(`a bad logo.bin shows the report until ${way}`, { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name, SITE);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.writeFileSync(path.join(folder, 'logo.bin'), 'not a memory image');
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.pal'), path.join(folder, 'logo.pal'));
  const input = await page.$('#files');
  await input.uploadFile(path.join(folder, 'logo.bin'), path.join(folder, 'logo.pal'));
  await page.waitForFunction(() => window.relief.state === 'error', { timeout: 10000 });
  assert.match(await textOf(page, '#status'), /Bad file mode in module KARVEN {3}at address [0-9A-F]{4}:[0-9A-F]{4}/);
  // Beside the screen, what it means and what to do.
  assert.match(await textOf(page, '#explanation'),
               /logo\.bin is not a memory image: convert a picture with relief-tool convert\./);
  assert.ok(await page.$eval('#explanation', (element) => !element.hidden && element.getBoundingClientRect().height > 0));

  // The report and its prompt in the first six lines, over the flat colour of the palette's entry 0.
  const screen = await page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    const pixels = context.getImageData(0, 0, 320, 200).data;
    const background = pixels.slice(0, 4).join();
    let inText = 0, elsewhere = 0;
    for (let i = 0; i < 320 * 200; ++i) {
      if (pixels.slice(4 * i, 4 * i + 4).join() === background) continue;
      if (i < 320 * 48) ++inText; else ++elsewhere;
    }
    return { inText, elsewhere };
  });
  assert.ok(screen.inText > 100, `only ${screen.inText} text pixels`);
  assert.strictEqual(screen.elsewhere, 0);

  // The report waits: nothing ends it but a key or a click. Then the display
  // goes back to text, which the page shows black.
  await sleep(300);
  assert.ok(!(await page.evaluate(canvasIsBlack)), 'the report is gone before the key wait ended');
  await end(page);
  await page.waitForFunction(canvasIsBlack, { timeout: 5000 });
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'error');
});

// Empty files are files: an empty logo.pal plays black as in the intro, an
// empty logo.bin gets the intro's own "Bad file mode" report.
eachBrowser('dropped empty files play as the intro plays them', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  const picture = fs.readFileSync(path.join(ROOT, 'assets', 'logo.bin'));
  await drop(page, [{ name: 'logo.bin', bytes: picture }, { name: 'logo.pal', bytes: new Uint8Array(0) }]);
  await page.waitForFunction(() => window.relief.state !== 'idle' && window.relief.state !== 'ended');
  assert.strictEqual(await runToEnd(page), 'ended', await textOf(page, '#status'));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.writeFileSync(path.join(folder, 'logo.bin'), picture);
  fs.writeFileSync(path.join(folder, 'logo.pal'), '');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), tool('trace', '--dir', folder).trimEnd().split('\n'));

  await drop(page, [{ name: 'logo.bin', bytes: new Uint8Array(0) }]);
  await page.waitForFunction(() => window.relief.state === 'error', { timeout: 10000 });
  assert.match(await textOf(page, '#status'), /Bad file mode in module KARVEN/);
  assert.match(await textOf(page, '#explanation'), /logo\.bin is not a memory image/);
});
