// A 12 MP JPEG through the page's maker, beside the browser's own decoding
// of it and relief-tool convert of it, in one run: `make web` and the tool
// built, then
//   node bench/web/maker_timing.js [chromium|firefox] [ROUNDS]
// (puppeteer-core from tests/web). The maker's time runs from choosing the
// file to the first frame of its logo (the link is in the address before
// that); the browser's is createImageBitmap, drawn, getImageData. Prints the
// first round (which compiles the core) and the medians.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const ROOT = path.resolve(__dirname, '..', '..');
const { serve, launch, openUrl, SITE, TOOL } = require(path.join(ROOT, 'tests', 'web', 'support'));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

(async () => {
  const name = process.argv[2] || 'chromium';
  const rounds = Number(process.argv[3] || 5);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-bench-'));
  const server = await serve(SITE);
  const browser = await launch(name);
  try {
    // The photo is drawn in a page of its own, closed before the timing starts.
    const drawn = await openUrl(browser, `${server.url}index.html`);
    const file = path.join(scratch, 'photo.jpg');
    fs.writeFileSync(file, Buffer.from(await drawn.evaluate(async () => {
      const canvas = new OffscreenCanvas(4000, 3000);
      const c = canvas.getContext('2d');
      const gradient = c.createLinearGradient(0, 0, 4000, 3000);
      gradient.addColorStop(0, '#102040');
      gradient.addColorStop(1, '#f0c080');
      c.fillStyle = gradient;
      c.fillRect(0, 0, 4000, 3000);
      for (let i = 0; i < 200000; ++i) {
        c.fillStyle = `hsl(${(i * 37) % 360}, 60%, ${30 + (i % 50)}%)`;
        c.fillRect((i * 7919) % 4000, (i * 104729) % 3000, 4, 4);
      }
      return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 })).arrayBuffer()));
    })));
    await drawn.close();
    const page = await openUrl(browser, `${server.url}index.html`);
    const browserMs = [], makerMs = [], toolMs = [];
    for (let round = 0; round < rounds; ++round) {
      browserMs.push(await page.evaluate(async (bytes) => {
        const blob = new Blob([new Uint8Array(bytes)]);
        const start = performance.now();
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const drawing = canvas.getContext('2d', { willReadFrequently: true });
        drawing.drawImage(bitmap, 0, 0);
        drawing.getImageData(0, 0, bitmap.width, bitmap.height);
        return performance.now() - start;
      }, Array.from(fs.readFileSync(file))));
      await page.evaluate(() => {
        history.replaceState(null, '', location.pathname);
        window.relief.pictureToFrameMs = null;
        document.getElementById('files').value = '';
      });
      await (await page.$('#files')).uploadFile(file);
      try {
        await page.waitForFunction(() => window.relief.pictureToFrameMs !== null && location.hash.startsWith('#logo=1.'),
                                   { timeout: 75000, polling: 50 });
      } catch (error) {
        throw new Error(`round ${round}: no logo of the photo: ${await page.$eval('#status', (status) => status.textContent)}`);
      }
      makerMs.push(await page.evaluate(() => window.relief.pictureToFrameMs));
      const out = fs.mkdtempSync(path.join(scratch, 'pair-'));
      const start = process.hrtime.bigint();
      const converted = spawnSync(TOOL, ['convert', file, '--out-dir', out], { encoding: 'utf8' });
      toolMs.push(Number(process.hrtime.bigint() - start) / 1e6);
      if (converted.status !== 0) throw new Error(converted.stderr);
    }
    const show = (label, values) => console.log(`${label.padEnd(44)} first ${values[0].toFixed(0).padStart(5)} ms, median ${median(values).toFixed(0).padStart(5)} ms`);
    console.log(`${name}, 4000 x 3000 JPEG (${(fs.statSync(file).size / 1e6).toFixed(1)} MB), ${rounds} rounds`);
    show('browser: createImageBitmap, drawn, getImageData', browserMs);
    show('maker: chosen to link and first frame', makerMs);
    show('relief-tool convert', toolMs);
    console.log(`maker / browser (medians): ${(median(makerMs) / median(browserMs)).toFixed(2)}`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})();
