// A real-time run shows exactly the trace's frames: its lines
// equal the trace, a canvas read back equals the tool's screenshot of that
// retrace, and a hidden page holds the run and resumes it where it was.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ROOT, SITE, serve, browserFor, openUrl, openPage, eachBrowser, tool, goldenLines, sleep, runToEnd } = require('./support');

// A sweep frame: the lit relief, many colours.
const CAPTURED_RETRACE = 40;

// The PNG's pixels, decoded by the page itself.
async function pngPixels(page, file) {
  const url = `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: Array.from(context.getImageData(0, 0, image.width, image.height).data) };
  }, url);
}

function setHidden(page, hidden) {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

eachBrowser('a real-time run', { timeout: 120000 }, async (t, name) => {
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-web-'));
  tool('screenshot', '--dir', path.join(ROOT, 'assets'), '--at', String(CAPTURED_RETRACE), '--scale', '1', '--no-aspect',
       '--out', path.join(shots, 'expected.png'));
  const server = await serve(SITE);
  t.after(async () => {
    await server.close();
    fs.rmSync(shots, { recursive: true, force: true });
  });
  const browser = await browserFor(t, name);
  const page = await openUrl(browser, `${server.url}index.html?capture=${CAPTURED_RETRACE}`);
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'idle');

  await page.click('#stage');
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'playing');

  await t.test('a hidden page holds the run', async () => {
    await page.waitForFunction(() => window.relief.lines.length >= 100, { timeout: 10000 });
    await setHidden(page, true);
    try {
      await sleep(200);
      const held = await page.evaluate(() => window.relief.lines.length);
      await sleep(1000);
      assert.strictEqual(await page.evaluate(() => window.relief.lines.length), held);
    } finally {
      await setHidden(page, false);
    }
  });

  await t.test('the run ends and its lines are the trace', async () => {
    assert.strictEqual(await runToEnd(page), 'ended');
    assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
  });

  await t.test('the canvas at a retrace is its screenshot', async () => {
    const captured = await page.evaluate(() => window.relief.captured);
    const expected = await pngPixels(page, path.join(shots, 'expected.png'));
    assert.strictEqual(expected.width, 320);
    assert.strictEqual(expected.height, 200);
    assert.ok(captured, 'the page kept no picture of that retrace');
    assert.ok(captured.length === expected.data.length && captured.every((value, i) => value === expected.data[i]),
              'the canvas differs from the screenshot');
  });
});

eachBrowser('a slower machine plays its own trace', { timeout: 120000 }, async (t, name) => {
  // An unpaced sweep: retraces pass during charged work, not only in waits.
  const page = await openPage(t, name, SITE, '?machine=486sx25');
  assert.match(await page.$eval('#machine', (select) => select.selectedOptions[0].text), /^486sx25/);
  await page.click('#play');
  assert.strictEqual(await runToEnd(page), 'ended');
  const expected = tool('trace', '--dir', path.join(ROOT, 'assets'), '--machine', '486sx25').trimEnd().split('\n');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), expected);
});

eachBrowser('?machine= takes a name in any case, and a near miss gets the names it may have meant', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name, SITE, '?machine=486DX33');
  assert.match(await page.$eval('#machine', (select) => select.selectedOptions[0].text), /^486dx33/);
  assert.strictEqual(await page.$eval('#explanation', (line) => line.hidden), true);
  const missed = await openPage(t, name, SITE, '?machine=486dx');
  await missed.waitForFunction(() => !document.getElementById('explanation').hidden);
  assert.match(await missed.$eval('#explanation', (line) => line.textContent),
               /^There is no machine '486dx'; did you mean '486dx33' or '486dx2-66'\? \(there are 386sx16, /);
});
