// What the page costs to load: its first load (its own files as a browser
// asks for them, the pair aside) and what the maker fetches after the first
// picture, each at most 64 KiB gzipped, as a web server sends them.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { SITE, serve, browserFor, openUrl, eachBrowser } = require('./support');

const MOST_BYTES = 64 * 1024;
const PAIR = new Set(['logo.bin', 'logo.pal']);

// The site's files asked for since `from`, each once, and their gzipped bytes in all.
function gzippedSince(requested, from) {
  const files = [...new Set(requested.slice(from).map((asked) => asked.replace(/^\/+/, '') || 'index.html'))]
    .filter((file) => !PAIR.has(file) && fs.existsSync(path.join(SITE, file)));
  const bytes = files.reduce((sum, file) => sum + zlib.gzipSync(fs.readFileSync(path.join(SITE, file)), { level: 9 }).length, 0);
  return { files: files.sort(), bytes };
}

eachBrowser('the first load and the maker each take at most 64 KiB gzipped', { timeout: 60000 }, async (t, name) => {
  const server = await serve(SITE);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), `${server.url}index.html`);
  const first = gzippedSince(server.requested, 0);
  t.diagnostic(`first load: ${first.bytes} B gzipped (${first.files.join(', ')})`);
  assert.deepStrictEqual(first.files, ['index.html', 'relief-page.js', 'relief-page.wasm', 'relief.js']);
  assert.ok(first.bytes <= MOST_BYTES, `the first load is ${first.bytes} B gzipped`);

  const asked = server.requested.length;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-sizes-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const picture = path.join(scratch, 'dot.png');
  const bytes = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(32, 24);
    canvas.getContext('2d').fillRect(8, 8, 16, 8);
    return Array.from(new Uint8Array(await (await canvas.convertToBlob()).arrayBuffer()));
  });
  fs.writeFileSync(picture, Buffer.from(bytes));
  await (await page.$('#files')).uploadFile(picture);
  await page.waitForFunction(() => location.hash.startsWith('#logo=1.'), { timeout: 20000 });
  const maker = gzippedSince(server.requested, asked);
  t.diagnostic(`the maker: ${maker.bytes} B gzipped (${maker.files.join(', ')})`);
  assert.deepStrictEqual(maker.files, ['maker-worker.js', 'maker.js', 'relief-maker.js', 'relief-maker.wasm']);
  assert.ok(maker.bytes <= MOST_BYTES, `the maker fetches ${maker.bytes} B gzipped`);
});
