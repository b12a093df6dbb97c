// The maker gives its memory back: each picture's worker (and with it the
// core's memory, grown to the picture) is ended once its pair is back, after
// a picture it refuses and after a changed choice too, and the page keeps no
// object URL of its own.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SITE, serve, browserFor, eachBrowser, sleep, pngOf } = require('./support');

// Counts the workers the page makes and ends, and its object URLs, before any script of its runs.
function countWorkers() {
  const counts = { made: 0, ended: 0, urls: 0 };
  window.workerCounts = counts;
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    constructor(...args) {
      super(...args);
      counts.made += 1;
    }
    terminate() {
      if (!this.ended) counts.ended += 1;
      this.ended = true;
      super.terminate();
    }
  };
  const { createObjectURL, revokeObjectURL } = URL;
  URL.createObjectURL = (object) => (counts.urls += 1, createObjectURL(object));
  URL.revokeObjectURL = (url) => (counts.urls -= 1, revokeObjectURL(url));
}

// A grey PNG of a diagonal ramp; `cut` ends the file halfway through its pixels.
function rampPng(width, height, cut = false) {
  const file = pngOf(width, height, 1, (x, y) => [(x + y) & 255]);
  return cut ? file.subarray(0, file.length >> 1) : file;
}

eachBrowser('no maker worker is left once a picture is made, refused or made again with another choice', { timeout: 120000 },
            async (t, name) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-memory-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countWorkers);
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 30000 });

  // Each step, the workers it should have made in all, and what the status line then says.
  const give = (file, bytes) => async () => {
    fs.writeFileSync(path.join(scratch, file), bytes);
    await (await page.$('#files')).uploadFile(path.join(scratch, file));
  };
  const steps = [
    { what: 'a picture', act: give('ramp.png', rampPng(640, 480)), workers: 1, said: /^Playing your logo of ramp\.png/ },
    { what: 'a changed choice', act: () => page.select('#maker select[name="fit"]', 'cover'), workers: 2,
      said: /^Playing your logo of ramp\.png/ },
    { what: 'a damaged PNG', act: give('cut.png', rampPng(200, 100, true)), workers: 3, said: /^No logo made of cut\.png/ },
    { what: 'a file that is no picture', act: give('notes.png', Buffer.from('notes\n')), workers: 3, said: /^No logo made of notes\.png/ },
    { what: 'another picture', act: give('small.png', rampPng(64, 48)), workers: 4, said: /^Playing your logo of small\.png/ },
  ];
  for (const { what, act, workers, said } of steps) {
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await act();
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent),
                               { timeout: 30000 }, said.source);
    const counts = await page.evaluate(() => window.workerCounts);
    assert.deepStrictEqual(counts, { made: workers, ended: workers, urls: 0 }, what);
    // Chromium lists the workers still alive; an ended one leaves the list soon after.
    if (name === 'chromium') {
      for (let tries = 0; page.workers().length > 0 && tries < 50; ++tries) await sleep(100);
      assert.deepStrictEqual(page.workers().map((worker) => worker.url()), [], what);
    }
  }
});
