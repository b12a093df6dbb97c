// The page's virtual-time trace is the golden trace, line for line.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { SITE, serve, launch, goldenLines } = require('./support');

test('?trace writes the golden trace into <pre id="trace">', { timeout: 60000 }, async () => {
  const server = await serve(SITE);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}index.html?trace`);
    await page.waitForFunction(() => window.relief.state === 'ended', null, { timeout: 30000 });
    const text = await page.textContent('#trace');
    assert.deepStrictEqual(text.trimEnd().split('\n'), goldenLines());
  } finally {
    await browser.close();
    await server.close();
  }
});
