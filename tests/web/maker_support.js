// What the maker's page tests share: pictures drawn and encoded in the
// browser, the pair an address carries, relief-tool convert's pair of a file.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const { TOOL } = require('./support');

function scratchFolder(t) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-maker-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

function makePicture(page, picture) {
  return page.evaluate(async ({ type, width, height, draw }) => {
    const canvas = new OffscreenCanvas(width, height);
    const c = canvas.getContext('2d');
    if (draw === 'lettering') {
      c.fillStyle = '#fff';
      c.fillRect(0, 0, width, height);
      c.fillStyle = '#203060';
      c.font = `bold ${height / 2}px sans-serif`;
      c.fillText('Hi!', width / 10, height * 0.7);
    } else if (draw === 'badge') {
      c.fillStyle = 'rgba(200, 120, 40, 0.9)';
      c.beginPath();
      c.arc(width / 2, height / 2, width / 3, 0, 2 * Math.PI);
      c.fill();
      c.fillStyle = 'rgba(20, 30, 90, 0.5)';
      c.fillRect(width / 4, height / 3, width / 2, height / 4);
    } else {
      const gradient = c.createLinearGradient(0, 0, width, height);
      gradient.addColorStop(0, '#102040');
      gradient.addColorStop(1, '#f0c080');
      c.fillStyle = gradient;
      c.fillRect(0, 0, width, height);
      for (let i = 0; i < 3000; ++i) {
        c.fillStyle = `hsl(${(i * 37) % 360}, 60%, ${30 + (i % 50)}%)`;
        c.fillRect((i * 7919) % width, (i * 104729) % height, 3, 3);
      }
    }
    return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type, quality: 0.9 })).arrayBuffer()));
  }, picture);
}

// The pair an address carries.
function pairOfAddress(address) {
  const hash = new URL(address).hash;
  assert.match(hash, /^#logo=1\.[A-Za-z0-9_-]+$/);
  const whole = zlib.inflateRawSync(Buffer.from(hash.slice('#logo=1.'.length), 'base64url'));
  return { pal: whole.subarray(0, 768), bin: whole.subarray(768) };
}

// The tool's pair for the file and convert's options.
function convertedPair(scratch, file, options) {
  const out = fs.mkdtempSync(path.join(scratch, 'pair-'));
  const converted = spawnSync(TOOL, ['convert', file, '--out-dir', out, ...options], { encoding: 'utf8' });
  assert.strictEqual(converted.status, 0, converted.stderr);
  const said = converted.stderr;
  return { pal: fs.readFileSync(path.join(out, 'logo.pal')), bin: fs.readFileSync(path.join(out, 'logo.bin')), said };
}

// Gives the page a picture and waits for the address to carry its pair.
async function makeLogo(page, file) {
  await page.evaluate(() => history.replaceState(null, '', location.pathname + location.search));
  const input = await page.$('#files');
  await input.uploadFile(file);
  await page.waitForFunction(() => location.hash.startsWith('#logo=1.') && window.relief.state === 'playing',
                             { timeout: 20000 });
  return page.url();
}

function assertSamePair(got, expected, what) {
  assert.ok(got.pal.equals(expected.pal), `${what}: logo.pal differs`);
  assert.ok(got.bin.equals(expected.bin), `${what}: logo.bin differs`);
}

module.exports = { scratchFolder, makePicture, pairOfAddress, convertedPair, makeLogo, assertSamePair };
