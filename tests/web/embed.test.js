// The page inside another page, as the README's iframe shows it: the picture
// fills the frame at 4:3 (its whole height in a 4:3 frame), Play and
// Fullscreen over it while no run plays, nothing else, and no scrollbars.
'use strict';

const assert = require('node:assert');
const { SITE, serve, browserFor, eachBrowser, runToEnd } = require('./support');

const FRAMES = [{ width: 640, height: 480 }, { width: 320, height: 240 }];

// Inside the frame: the canvas, the visible controls and whether it scrolls.
function embedded() {
  const rect = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { left, top, right, bottom };
  };
  const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).opacity !== '0' &&
    getComputedStyle(element.parentElement.parentElement).opacity !== '0';
  const controls = Array.from(document.querySelectorAll('button, select, label'))
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => ({ id: element.id || element.textContent, shown: visible(element), ...rect(element) }));
  const root = document.documentElement;
  return {
    screen: rect(document.getElementById('screen')),
    controls,
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight ||
      document.body.scrollHeight > document.body.clientHeight,
    width: innerWidth,
    height: innerHeight,
  };
}

async function framedPage(t, name, query, size) {
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const page = await browser.newPage();
  await page.setContent(`<!DOCTYPE html><body style="margin:0"><iframe src="${server.url}index.html${query}"
    width="${size.width}" height="${size.height}" style="border: 0" allow="fullscreen" title="Relief intro"></iframe>`);
  const handle = await page.waitForSelector('iframe');
  const frame = await handle.contentFrame();
  await frame.waitForFunction(() => window.relief && !document.getElementById('play').disabled, { timeout: 30000 });
  return { page, frame };
}

for (const size of FRAMES) {
  for (const query of ['?embed', '']) {
    const title = `in a ${size.width} x ${size.height} frame${query ? ' with ?embed' : ''} the picture fills the frame`;
    eachBrowser(title, { timeout: 60000 }, async (t, name) => {
      const { frame } = await framedPage(t, name, query, size);
      const { screen, controls, scrolls, width, height } = await frame.evaluate(embedded);
      const where = `${size.width}x${size.height}: ${JSON.stringify(screen)}`;
      assert.strictEqual(width, size.width);
      assert.ok(Math.abs(screen.top) < 0.5 && Math.abs(screen.bottom - height) < 0.5, `${where} is not the frame's height`);
      assert.ok(Math.abs(screen.left) < 0.5 && Math.abs(screen.right - width) < 0.5, `${where} is not the frame's width`);
      assert.ok(!scrolls, `${where}: the frame scrolls`);
      // Before a run: Play and Fullscreen, over the picture; nothing of the visitor's controls.
      assert.deepStrictEqual(controls.filter((control) => control.shown).map((control) => control.id).sort(),
                             ['fullscreen', 'play']);
      for (const control of controls.filter((c) => c.shown)) {
        assert.ok(control.left >= screen.left && control.right <= screen.right && control.top >= screen.top &&
                  control.bottom <= screen.bottom, `${control.id} ${JSON.stringify(control)} is not over the picture`);
      }
    });
  }
}

eachBrowser('embedded, the controls leave the picture while it plays and come back at the end', { timeout: 60000 }, async (t, name) => {
  const { page, frame } = await framedPage(t, name, '?embed', FRAMES[0]);
  await page.mouse.move(700, 500);  // outside the frame: no hover
  await frame.click('#play');
  await page.mouse.move(700, 500);
  await frame.waitForFunction(() => window.relief.state === 'playing');
  await frame.waitForFunction(() => getComputedStyle(document.getElementById('panel')).opacity === '0', { timeout: 5000 });
  assert.strictEqual(await runToEnd(frame), 'ended');
  await frame.waitForFunction(() => getComputedStyle(document.getElementById('panel')).opacity === '1', { timeout: 5000 });
});
