// Big pictures in the maker: relief-tool convert averages a big JPEG or PNG
// down in blocks as it reads it, in the file's orientation, then turns it
// upright; the page does the same with the browser's decoding (a PNG's own
// in the worker), so the pair is the tool's byte for byte, EXIF orientation
// (JPEG's APP1, PNG's eXIf) included.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SITE, serve, browserFor, openUrl, eachBrowser, textOf, pngChunk } = require('./support');
const { scratchFolder, makePicture, pairOfAddress, convertedPair, makeLogo, assertSamePair } = require('./maker_support');

// "Exif\0\0" and a TIFF structure of one IFD0 entry, the orientation, in either byte order.
function exifBlock(orientation, little) {
  const tiff = Buffer.alloc(26);
  const short = (value, at) => (little ? tiff.writeUInt16LE(value, at) : tiff.writeUInt16BE(value, at));
  const long = (value, at) => (little ? tiff.writeUInt32LE(value, at) : tiff.writeUInt32BE(value, at));
  tiff.write(little ? 'II' : 'MM', 0, 'latin1');
  short(42, 2);
  long(8, 4);
  short(1, 8);
  short(0x0112, 10);
  short(3, 12);
  long(1, 14);
  short(orientation, 18);
  return tiff;
}

// The JPEG with an EXIF APP1 right after its start of image.
function orientedJpeg(jpeg, orientation, little) {
  const exif = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), exifBlock(orientation, little)]);
  const marker = Buffer.from([0xFF, 0xE1, 0, 0]);
  marker.writeUInt16BE(exif.length + 2, 2);
  return Buffer.concat([jpeg.subarray(0, 2), marker, exif, jpeg.subarray(2)]);
}

// The PNG with an eXIf chunk (its CRC computed) right after IHDR.
function orientedPng(png, orientation) {
  const afterHeader = 8 + 8 + 13 + 4;
  return Buffer.concat([png.subarray(0, afterHeader), pngChunk('eXIf', exifBlock(orientation, false)), png.subarray(afterHeader)]);
}

// Each is big enough for convert to average it down, with short blocks at
// its right and bottom edges; kept far under 12 MP so that the test is quick.
const PICTURES = [
  { name: 'photo.jpg', picture: { type: 'image/jpeg', width: 2403, height: 1801, draw: 'photo' } },
  { name: 'lettering.png', picture: { type: 'image/png', width: 1703, height: 1001, draw: 'lettering' } },
  { name: 'badge.png', picture: { type: 'image/png', width: 1601, height: 1605, draw: 'badge' } },
  { name: 'turned-6.jpg', picture: { type: 'image/jpeg', width: 2403, height: 1801, draw: 'photo' },
    change: (bytes) => orientedJpeg(bytes, 6, true), turned: 'turned a quarter clockwise' },
  { name: 'turned-8.jpg', picture: { type: 'image/jpeg', width: 1801, height: 2403, draw: 'photo' },
    change: (bytes) => orientedJpeg(bytes, 8, false), turned: 'turned a quarter anticlockwise' },
  { name: 'turned-3.jpg', picture: { type: 'image/jpeg', width: 2403, height: 1801, draw: 'photo' },
    change: (bytes) => orientedJpeg(bytes, 3, false), turned: 'turned half round' },
  { name: 'turned-6.png', picture: { type: 'image/png', width: 1001, height: 1703, draw: 'lettering' },
    change: (bytes) => orientedPng(bytes, 6), turned: 'turned a quarter clockwise' },
];

const FITS = [[], ['--fit', 'cover']];

eachBrowser('a big picture, turned by its EXIF orientation or not, makes the pair relief-tool convert makes', { timeout: 240000 },
            async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  for (const options of FITS) {
    const query = options.length ? `?${options[0].slice(2)}=${options[1]}` : '';
    const page = await openUrl(browser, `${server.url}index.html${query}`);
    for (const { name: fileName, picture, change, turned } of PICTURES) {
      const what = `${fileName}${query}`;
      const file = path.join(scratch, fileName);
      const bytes = Buffer.from(await makePicture(page, picture));
      fs.writeFileSync(file, change ? change(bytes) : bytes);
      const expected = convertedPair(scratch, file, options);
      assert.match(expected.said, /averaged down \d+ times while reading/, `${what}: convert reads it whole`);
      if (turned) assert.ok(expected.said.includes(turned), `${what}: convert did not turn it: ${expected.said}`);
      assertSamePair(pairOfAddress(await makeLogo(page, file)), expected, what);
      // What convert says of reading it, beside the screen; and no note of a difference.
      const report = await textOf(page, '#maker-report');
      const size = expected.said.match(/^read .*: (\d+ x \d+ \w+)$/m)[1];
      assert.ok(report.includes(`read ${fileName}: ${size}`), `${what}: the size the file declares, ${size}, is not in "${report}"`);
      for (const line of expected.said.split('\n').filter((line) => /^ +(averaged down|turned)/.test(line))) {
        assert.ok(report.includes(line.trim()), `${what}: "${line.trim()}" is not in "${report}"`);
      }
      assert.doesNotMatch(report, /may differ/, what);
    }
    await page.close();
  }
});
