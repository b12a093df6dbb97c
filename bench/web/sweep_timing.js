// Times one sweep frame in Chromium, in the page's own build with one more
// export: `make web`, `cmake --build build-web/.build --target relief-page-bench`,
// then node bench/web/sweep_timing.js [BUILD_DIR] (puppeteer-core from
// tests/web). Prints milliseconds per frame, five rounds of 300 frames.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ROOT = path.resolve(__dirname, '..', '..');
const { serve, launch } = require(path.join(ROOT, 'tests', 'web', 'support'));

(async () => {
  const build = path.resolve(process.argv[2] || path.join(ROOT, 'build-web', '.build'));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-bench-'));
  for (const file of ['relief-page-bench.js', 'relief-page-bench.wasm']) fs.copyFileSync(path.join(build, file), path.join(folder, file));
  for (const file of ['logo.bin', 'logo.pal']) fs.copyFileSync(path.join(ROOT, 'assets', file), path.join(folder, file));
  fs.writeFileSync(path.join(folder, 'index.html'),
                   '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Sweep timing</title>' +
                   '<script src="relief-page-bench.js"></script></head><body></body></html>');
  const server = await serve(folder);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    const rounds = await page.evaluate(async () => {
      const module = await createReliefModule({ reliefLine() {}, reliefPicture() {}, reliefText() {} });
      const state = module._relief_page_new();
      for (const name of ['logo.bin', 'logo.pal']) {
        const bytes = new Uint8Array(await (await fetch(name)).arrayBuffer());
        const where = module.ccall('relief_page_file', 'number', ['number', 'string', 'number'], [state, name, bytes.length]);
        module.HEAPU8.set(bytes, where);
      }
      module._relief_bench_sweep(state, 400);  // warm-up: the optimising compiler takes over
      const results = [];
      for (let round = 0; round < 5; ++round) results.push(module._relief_bench_sweep(state, 300));
      return results;
    });
    console.log(`sweep frame in Chromium: ${rounds.map((ms) => ms.toFixed(3)).join(' ')} ms`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
})();
