// The logo maker: pictures made here, dropped on the page, give the pair
// relief-tool convert gives for the same file and choices; the address then
// carries it, and opening that address plays it. Bad pictures and damaged
// links are refused beside the screen, and nothing leaves the computer.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { ROOT, SITE, serve, browserFor, openUrl, eachBrowser, tool, goldenLines, sleep, runToEnd, textOf, pngChunk } = require('./support');
const { scratchFolder, makePicture, pairOfAddress, convertedPair, makeLogo, assertSamePair } = require('./maker_support');

// Pictures drawn in the browser and encoded by it: lettering on white, a
// transparent badge, a photo-like JPEG of gradients and grain, a tiny icon.
const PICTURES = [
  { name: 'lettering.png', type: 'image/png', width: 500, height: 300, draw: 'lettering' },
  { name: 'badge.png', type: 'image/png', width: 400, height: 400, draw: 'badge' },
  { name: 'photo.jpg', type: 'image/jpeg', width: 640, height: 480, draw: 'photo' },
  { name: 'icon.png', type: 'image/png', width: 40, height: 30, draw: 'badge' },
];

// The query's choices, as convert's options.
const QUERIES = [
  { query: '', options: [] },
  { query: '?fit=cover&relief=soft&background=white&ramp=black,%23203060,white',
    options: ['--fit', 'cover', '--relief', 'soft', '--background', 'white', '--ramp', 'black,#203060,white'] },
  { query: '?fit=stretch&relief=bevel&relief-width=3', options: ['--fit', 'stretch', '--relief', 'bevel', '--relief-width', '3'] },
];

eachBrowser('every picture makes the pair relief-tool convert makes, with the choices of the query', { timeout: 180000 },
            async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  for (const { query, options } of QUERIES) {
    const page = await openUrl(browser, `${server.url}index.html${query}`);
    for (const picture of PICTURES) {
      const file = path.join(scratch, picture.name);
      fs.writeFileSync(file, Buffer.from(await makePicture(page, picture)));
      const expected = convertedPair(scratch, file, options);
      assertSamePair(pairOfAddress(await makeLogo(page, file)), expected, `${picture.name}${query}`);
      // What convert says of the placement and the relief, beside the screen.
      const report = await textOf(page, '#maker-report');
      for (const line of expected.said.split('\n').filter((line) => /^(placed|relief:)/.test(line))) {
        assert.ok(report.includes(line), `${picture.name}${query}: "${line}" is not in "${report}"`);
      }
    }
    await page.close();
  }
});

eachBrowser('a changed choice makes the pair again and plays it', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const page = await openUrl(browser, `${server.url}index.html`);
  const file = path.join(scratch, 'lettering.png');
  fs.writeFileSync(file, Buffer.from(await makePicture(page, PICTURES[0])));
  await makeLogo(page, file);
  const expected = convertedPair(scratch, file, ['--fit', 'stretch', '--ramp', 'black,white']);
  await page.select('#maker select[name="fit"]', 'stretch');
  await page.select('#maker select[name="ramp-preset"]', 'black,white');
  // Each change makes the pair again; the address ends with the last one's.
  const deadline = Date.now() + 20000;
  const carries = () => {
    const got = pairOfAddress(page.url());
    return got.pal.equals(expected.pal) && got.bin.equals(expected.bin);
  };
  while (!carries() && Date.now() < deadline) await sleep(100);
  assertSamePair(pairOfAddress(page.url()), expected, 'stretch, grey');
  await page.waitForFunction(() => window.relief.state === 'playing' || window.relief.state === 'ended');
});

eachBrowser('a picture chosen while a logo plays stops it and plays its own', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const page = await openUrl(await browserFor(t, name), `${server.url}index.html`);
  const files = [];
  for (const picture of [PICTURES[0], PICTURES[2]]) {
    files.push(path.join(scratch, picture.name));
    fs.writeFileSync(files.at(-1), Buffer.from(await makePicture(page, picture)));
  }
  await makeLogo(page, files[0]);
  await page.waitForFunction(() => window.relief.lines.length > 20);
  assertSamePair(pairOfAddress(await makeLogo(page, files[1])), convertedPair(scratch, files[1], []), 'the second');
  assert.strictEqual(await runToEnd(page), 'ended');
  assert.match(await textOf(page, '#status'), /Played your logo of photo\.jpg/);
});

eachBrowser('an address with a pair plays that pair, frame for frame', { timeout: 60000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const logo = path.join(scratch, 'logo');
  fs.mkdirSync(logo);
  fs.copyFileSync(path.join(ROOT, 'assets', 'logo.bin'), path.join(logo, 'logo.bin'));
  fs.writeFileSync(path.join(logo, 'logo.pal'), Buffer.from(fs.readFileSync(path.join(ROOT, 'assets', 'logo.pal'))).reverse());
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const address = tool('link', '--dir', logo, '--base', `${server.url}index.html?trace`).trim();
  const page = await openUrl(browser, address);
  await page.waitForFunction(() => window.relief.state === 'ended', { timeout: 30000 });
  assert.deepStrictEqual((await textOf(page, '#trace')).trimEnd().split('\n'),
                         tool('trace', '--dir', logo).trimEnd().split('\n'));
});

// Links that are no pair: each is refused in a sentence, and the sample plays.
function damagedLinks(good) {
  const huge = zlib.deflateRawSync(Buffer.alloc(2 << 20)).toString('base64url');
  const noImage = zlib.deflateRawSync(Buffer.alloc(768 + 64007, 1)).toString('base64url');
  return [
    { what: 'cut short', hash: good.slice(0, Math.floor(good.length / 2)), said: /damaged or cut short/ },
    { what: 'not base64url', hash: '#logo=1.abc$def', said: /no base64url/ },
    { what: 'another version', hash: '#logo=2.' + good.slice(8), said: /not a link this page writes/ },
    { what: 'a bomb', hash: '#logo=1.' + huge, said: /more than any logo/ },
    { what: 'no memory image', hash: '#logo=1.' + noImage, said: /it holds no picture the intro loads/ },
    { what: 'a palette alone', hash: '#logo=1.' + zlib.deflateRawSync(Buffer.alloc(768)).toString('base64url'), said: /no logo\.pal and logo\.bin/ },
  ];
}

eachBrowser('a damaged, cut short or oversized link is refused, and the sample plays', { timeout: 120000 }, async (t, name) => {
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const good = tool('link', '--dir', path.join(ROOT, 'assets')).trim();
  for (const { what, hash, said } of damagedLinks(good)) {
    const page = await openUrl(browser, `${server.url}index.html?trace${hash}`);
    await page.waitForFunction(() => window.relief.state === 'ended', { timeout: 30000 });
    assert.match(await textOf(page, '#explanation'), /^This link's logo cannot be played: /, what);
    assert.match(await textOf(page, '#explanation'), said, what);
    assert.deepStrictEqual((await textOf(page, '#trace')).trimEnd().split('\n'), goldenLines(), what);
    await page.close();
  }
});

// A PNG's signature and header alone, declaring a size: what a decompression bomb declares.
function pngDeclaring(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngChunk('IHDR', header),
                        zlib.deflateSync(Buffer.alloc(1 << 16))]);
}

eachBrowser('a bad picture is said beside the screen, and the logo before it still plays', { timeout: 120000 }, async (t, name) => {
  const scratch = scratchFolder(t);
  const server = await serve(SITE);
  t.after(() => server.close());
  const browser = await browserFor(t, name);
  const page = await openUrl(browser, `${server.url}index.html`);
  const requests = [];
  page.on('request', (request) => requests.push(`${request.method()} ${request.url()}`));
  const good = path.join(scratch, 'lettering.png');
  fs.writeFileSync(good, Buffer.from(await makePicture(page, PICTURES[0])));
  const made = pairOfAddress(await makeLogo(page, good));
  await runToEnd(page);
  const cases = [
    { file: 'notes.png', bytes: Buffer.from('these are notes, not a picture\n'), said: /No logo made of notes\.png: it is no picture the page reads/ },
    { file: 'empty.jpg', bytes: Buffer.alloc(0), said: /empty\.jpg: the file is empty/ },
    { file: 'huge.png', bytes: pngDeclaring(9000, 7000), said: /9000 x 7000 \(63 megapixels\): the page takes pictures up to 40 megapixels/ },
    { file: 'bomb.png', bytes: pngDeclaring(60000, 60000), said: /60000 x 60000/ },
    { file: 'broken.png', bytes: pngDeclaring(200, 100), said: /broken\.png: it is a damaged or truncated PNG/ },
  ];
  for (const { file, bytes, said } of cases) {
    fs.writeFileSync(path.join(scratch, file), bytes);
    await (await page.$('#files')).uploadFile(path.join(scratch, file));
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('No logo made'),
                               { timeout: 20000 });
    assert.match(await textOf(page, '#status'), said, file);
    // The page is not wedged: the logo made before plays again.
    await page.click('#play');
    await page.waitForFunction(() => window.relief.state === 'playing');
    assert.strictEqual(await runToEnd(page), 'ended');
    assert.ok(pairOfAddress(page.url()).bin.equals(made.bin), `${file}: the address still carries the logo made before`);
  }
  // After load nothing but GETs of the page's own files: the picture stays here.
  for (const request of requests) {
    assert.ok(request.startsWith(`GET ${server.url}`) || /^GET (blob|data):/.test(request), request);
  }
  assert.match(await textOf(page, '#maker'), /The picture stays on this computer/);
});
