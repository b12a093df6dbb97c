// Pictures with an embedded colour profile (made here, their profiles by
// lcms2 through relief-test-profile): where relief-tool convert converts the
// profile, the page lets the browser convert it, says so beside the screen,
// and its pair is within the bound it gives of the tool's; a PNG without a
// profile, or with sRGB's own, is still the tool's byte for byte.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync, spawnSync } = require('node:child_process');
const { ROOT, SITE, TOOL, serve, browserFor, openUrl, eachBrowser, textOf, pngOf } = require('./support');

const PROFILE_MAKER = process.env.RELIEF_TEST_PROFILE || path.join(ROOT, 'build', 'tests', 'relief-test-profile');
// What the page says it may differ by, in levels of logo.bin and logo.pal.
const BOUND = 2;

const profile = (...how) => execFileSync(PROFILE_MAKER, how);
const damaged = (icc) => Buffer.concat([icc.subarray(0, 36), Buffer.from('xxxx'), icc.subarray(40)]);

// A PNG (1 grey, 3 RGB, 4 RGBA channels), with `icc` in its iCCP chunk when given.
function png(width, height, channels, pixel, icc, depth = 8) {
  const iccp = icc ? [['iCCP', Buffer.concat([Buffer.from('ICC profile\0\0', 'latin1'), zlib.deflateSync(icc)])]] : [];
  return pngOf(width, height, channels, pixel, iccp, depth);
}

// Saturated gradients and grain (where a wide gamut differs most from sRGB),
// and for RGBA a soft transparent edge.
function photo(x, y) {
  const grain = (x * 7919 + y * 104729) % 37;
  return [(x * 255 / 399 + grain) & 255, (y * 255 / 299) | 0, (128 + 120 * Math.sin(x / 30) * Math.cos(y / 20)) | 0,
          Math.min(255, x * 4)];
}
const grey = (x, y) => [((x + 2 * y) * 255 / 999 + (x * y) % 13) & 255];

// The JPEG with `icc` as its one APP2 ICC_PROFILE marker, right after the
// SOI, in place of any it had (Chromium writes sRGB's).
function withIccMarker(jpeg, icc) {
  const marker = Buffer.alloc(4);
  marker.writeUInt16BE(0xFFE2, 0);
  marker.writeUInt16BE(2 + 14 + icc.length, 2);
  const kept = [];
  let at = 2;
  while (jpeg[at] === 0xFF && jpeg[at + 1] >= 0xE0 && jpeg[at + 1] <= 0xEF) {
    const end = at + 2 + jpeg.readUInt16BE(at + 2);
    if (!(jpeg[at + 1] === 0xE2 && jpeg.toString('latin1', at + 4, at + 16) === 'ICC_PROFILE\0')) kept.push(jpeg.subarray(at, end));
    at = end;
  }
  return Buffer.concat([jpeg.subarray(0, 2), marker, Buffer.from('ICC_PROFILE\0\x01\x01', 'latin1'), icc, ...kept,
                        jpeg.subarray(at)]);
}

// The PNG as a WebP (libwebp's cwebp, lossless or not), with `icc` in its ICCP chunk when given (webpmux).
function webp(scratch, pngBytes, lossless, icc) {
  const [source, encoded, withProfile, profileFile] = ['in.png', 'out.webp', 'icc.webp', 'in.icc'].map((name) => path.join(scratch, name));
  fs.writeFileSync(source, pngBytes);
  execFileSync('cwebp', ['-quiet', ...(lossless ? ['-lossless'] : ['-q', '90']), source, '-o', encoded]);
  if (!icc) return fs.readFileSync(encoded);
  fs.writeFileSync(profileFile, icc);
  execFileSync('webpmux', ['-set', 'icc', profileFile, encoded, '-o', withProfile], { stdio: 'ignore' });
  return fs.readFileSync(withProfile);
}

// A photo-like JPEG, encoded by the browser.
function browserJpeg(page) {
  return page.evaluate(async () => {
    const canvas = new OffscreenCanvas(400, 300);
    const c = canvas.getContext('2d');
    const gradient = c.createLinearGradient(0, 0, 400, 300);
    gradient.addColorStop(0, '#ff2010');
    gradient.addColorStop(0.5, '#10ff40');
    gradient.addColorStop(1, '#2030ff');
    c.fillStyle = gradient;
    c.fillRect(0, 0, 400, 300);
    for (let i = 0; i < 2000; ++i) {
      c.fillStyle = `hsl(${(i * 37) % 360}, 90%, ${20 + (i % 60)}%)`;
      c.fillRect((i * 7919) % 400, (i * 104729) % 300, 4, 4);
    }
    return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.92 })).arrayBuffer()));
  });
}

// `converted`: relief-tool convert converts the profile, and so the page says.
const PICTURES = [
  { name: 'p3.png', make: () => png(400, 300, 3, photo, profile('display-p3')), converted: 'Display P3' },
  { name: 'adobe.png', make: () => png(400, 300, 3, photo, profile('adobe-rgb')), converted: 'Adobe RGB (1998) compatible' },
  { name: 'adobe-icc2.png', make: () => png(400, 300, 3, photo, profile('adobe-rgb', '2')), converted: 'Adobe RGB (1998) compatible' },
  { name: 'p3-transparent.png', make: () => png(400, 300, 4, photo, profile('display-p3')), converted: 'Display P3' },
  { name: 'p3-16-bit.png', make: () => png(400, 300, 4, photo, profile('display-p3'), 16), converted: 'Display P3' },
  { name: 'grey.png', make: () => png(400, 300, 1, grey, profile('grey-gamma')), converted: 'Grey gamma 2.2' },
  { name: 'p3.jpg', make: (jpeg) => withIccMarker(jpeg, profile('display-p3')), converted: 'Display P3' },
  { name: 'adobe-icc2.jpg', make: (jpeg) => withIccMarker(jpeg, profile('adobe-rgb', '2')), converted: 'Adobe RGB (1998) compatible' },
  { name: 'grey-icc2.png', make: () => png(400, 300, 1, grey, profile('grey-gamma', '2')), converted: 'Grey gamma 2.2' },
  { name: 'p3.webp', make: (jpeg, scratch) => webp(scratch, png(400, 300, 3, photo), false, profile('display-p3')), converted: 'Display P3' },
  { name: 'adobe-lossless.webp', make: (jpeg, scratch) => webp(scratch, png(400, 300, 3, photo), true, profile('adobe-rgb')),
    converted: 'Adobe RGB (1998) compatible' },
  // Taken as they are: the tool's pair byte for byte, and nothing said.
  { name: 'plain.png', make: () => png(400, 300, 3, photo) },
  { name: 'plain-transparent.png', make: () => png(400, 300, 4, photo) },
  { name: 'plain-16-bit.png', make: () => png(400, 300, 4, photo, null, 16) },
  { name: 'srgb.png', make: () => png(400, 300, 3, photo, profile('srgb')) },
  { name: 'srgb.jpg', make: (jpeg) => withIccMarker(jpeg, profile('srgb')) },
  { name: 'srgb-lossless.webp', make: (jpeg, scratch) => webp(scratch, png(400, 300, 3, photo), true, profile('srgb')) },
  // A grey profile on a colour PNG: libpng leaves it out, and so does the page.
  { name: 'grey-on-colour.png', make: () => png(400, 300, 3, photo, profile('grey-gamma')) },
  // One without an ICC header, which lcms2 does not read.
  { name: 'damaged-profile.png', make: () => png(400, 300, 3, photo, damaged(profile('display-p3'))) },
];

function scratchFolder(t) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-profiles-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

function convertedPair(scratch, file) {
  const out = fs.mkdtempSync(path.join(scratch, 'pair-'));
  const converted = spawnSync(TOOL, ['convert', file, '--out-dir', out], { encoding: 'utf8' });
  assert.strictEqual(converted.status, 0, converted.stderr);
  return { pal: fs.readFileSync(path.join(out, 'logo.pal')), bin: fs.readFileSync(path.join(out, 'logo.bin')), said: converted.stderr };
}

function pairOfAddress(address) {
  const whole = zlib.inflateRawSync(Buffer.from(new URL(address).hash.slice('#logo=1.'.length), 'base64url'));
  return { pal: whole.subarray(0, 768), bin: whole.subarray(768) };
}

async function makeLogo(page, file) {
  await page.evaluate(() => history.replaceState(null, '', location.pathname + location.search));
  await (await page.$('#files')).uploadFile(file);
  await page.waitForFunction(() => location.hash.startsWith('#logo=1.') && window.relief.state === 'playing',
                             { timeout: 20000 });
  return pairOfAddress(page.url());
}

// The largest difference between two pairs, in levels.
function levelsApart(got, expected) {
  assert.strictEqual(got.bin.length, expected.bin.length);
  let most = 0;
  for (const part of ['pal', 'bin']) {
    for (let i = 0; i < got[part].length; ++i) most = Math.max(most, Math.abs(got[part][i] - expected[part][i]));
  }
  return most;
}

eachBrowser('a picture\u2019s colour profile is converted by the browser, said beside the screen, within the bound of the tool\u2019s pair',
            { timeout: 180000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), `${server.url}index.html`);
  const jpeg = Buffer.from(await browserJpeg(page));
  for (const picture of PICTURES) {
    const file = path.join(scratch, picture.name);
    fs.writeFileSync(file, picture.make(jpeg, scratch));
    const expected = convertedPair(scratch, file);
    const got = await makeLogo(page, file);
    const report = await textOf(page, '#maker-report');
    const apart = levelsApart(got, expected);
    t.diagnostic(`${picture.name}: ${apart} levels apart`);
    if (picture.converted) {
      assert.match(expected.said, new RegExp(`colour profile '${picture.converted.replace(/[()]/g, '\\$&')}' converted to sRGB`));
      assert.ok(report.includes(`its colour profile (${picture.converted}) was converted to sRGB by this browser`), `${picture.name}: ${report}`);
      assert.ok(report.includes(`may differ from this one by up to ${BOUND} levels`), `${picture.name}: ${report}`);
      assert.ok(apart <= BOUND, `${picture.name}: the pairs are ${apart} levels apart`);
    } else {
      assert.ok(!/colour profile/.test(report), `${picture.name}: ${report}`);
      assert.strictEqual(apart, 0, `${picture.name}: the pairs differ`);
      assert.ok(got.bin.equals(expected.bin) && got.pal.equals(expected.pal), picture.name);
    }
  }
});
