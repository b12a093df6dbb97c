// The page at the sizes people watch it at: the whole picture inside the
// window and clear of every control, while the window changes size too, with
// the panel at its fullest (an error's explanation beside the screen).
// ?autoplay plays with no click, and ?loop plays again.
'use strict';

const assert = require('node:assert');
const { SITE, openPage, eachBrowser, goldenLines, runToEnd } = require('./support');

const SIZES = [
  { width: 800, height: 600 }, { width: 844, height: 390 }, { width: 390, height: 844 },
  { width: 1920, height: 1080 }, { width: 1024, height: 768 }, { width: 320, height: 480 },
];

// The canvas and every other visible box of the page, in CSS pixels.
function boxes() {
  const rect = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { left, top, right, bottom };
  };
  const others = Array.from(document.querySelectorAll('#panel *, #panel'))
    .filter((element) => element.id !== 'controls' && element.id !== 'panel' && element.getClientRects().length > 0)
    .map((element) => ({ name: element.id || element.tagName.toLowerCase(), ...rect(element) }))
    .filter((box) => box.right > box.left && box.bottom > box.top);
  return { screen: rect(document.getElementById('screen')), others, width: innerWidth, height: innerHeight };
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

eachBrowser('the picture is never clipped or covered', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  // The longest text the panel shows: an explanation of a report, under a long status line.
  await page.evaluate(() => {
    document.getElementById('status').textContent = 'Bad file mode in module KARVEN   at address 0000:0000 — Hit any key to return to system';
    const explanation = document.getElementById('explanation');
    explanation.textContent = 'logo.bin is not a memory image: convert a picture with relief-tool convert. The PC writes the report in colour 15 of the logo\'s palette, which in this logo hardly differs from the background, so the screen looks empty.';
    explanation.hidden = false;
  });
  for (const size of SIZES) {
    await page.setViewport(size);
    await page.waitForFunction(({ width, height }) => innerWidth === width && innerHeight === height, {}, size);
    const { screen, others, width, height } = await page.evaluate(boxes);
    const where = `${size.width}x${size.height}: screen ${JSON.stringify(screen)}`;
    assert.ok(screen.left >= 0 && screen.top >= 0 && screen.right <= width + 0.5 && screen.bottom <= height + 0.5,
              `${where} is not inside the window`);
    for (const other of others) assert.ok(!overlaps(screen, other), `${where} meets ${other.name} ${JSON.stringify(other)}`);
    // As large as the room the panel leaves: at least half of the window's width or of its height.
    const shown = screen.right - screen.left;
    assert.ok(shown >= width / 2 || (screen.bottom - screen.top) >= height / 2, `${where} is small`);
    assert.ok(Math.abs(shown / (screen.bottom - screen.top) - 4 / 3) < 0.02, `${where} is not 4:3`);
  }
});

eachBrowser('Enter on first load plays', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'stage');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.relief.state === 'playing', { timeout: 5000 });
});

eachBrowser('?autoplay&loop plays with no click, and again after the end', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name, SITE, '?autoplay&loop');
  await page.waitForFunction(() => window.relief.state === 'playing', { timeout: 5000 });
  assert.strictEqual(await runToEnd(page), 'ended');
  assert.deepStrictEqual(await page.evaluate(() => window.relief.lines), goldenLines());
  await page.waitForFunction(() => window.relief.state === 'playing', { timeout: 5000 });
});

// A label wraps with its control, never apart from it: "Machine" beside its select at every size.
eachBrowser('the Machine label stays beside its select', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  for (const size of SIZES) {
    await page.setViewport(size);
    await page.waitForFunction(({ width, height }) => innerWidth === width && innerHeight === height, {}, size);
    const { label, select } = await page.evaluate(() => {
      const rect = (element) => element.getBoundingClientRect().toJSON();
      return { label: rect(document.querySelector('label[for="machine"]')), select: rect(document.getElementById('machine')) };
    });
    const where = `${size.width}x${size.height}: label ${JSON.stringify(label)}, select ${JSON.stringify(select)}`;
    assert.ok(label.top < select.bottom && select.top < label.bottom, `${where}: not on one line`);
    assert.ok(label.right <= select.left && select.left - label.right < 24, `${where}: not beside it`);
    assert.ok(select.right <= size.width + 0.5, `${where}: the select runs out of the window`);
  }
});

// f toggles fullscreen as in video players, and the focus stays on the screen either way.
eachBrowser('f toggles fullscreen and the screen keeps the focus', { timeout: 60000 }, async (t, name) => {
  const page = await openPage(t, name);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'), { timeout: 5000 });
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'stage');
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'stage');
  // From the Fullscreen button, by keyboard: the focus goes to the screen, not nowhere.
  await page.focus('#fullscreen');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await page.waitForFunction(() => document.activeElement.id === 'stage', { timeout: 5000 });
  assert.strictEqual(await page.evaluate(() => window.relief.state), 'idle', 'f and Enter on the button do not play');
});
