// The maker's one-file page: what the maker downloads for a logo made in the
// page is what relief-tool web --out NAME.html writes for that pair, byte for
// byte, for the built page and for a site the tool wrote with a title of its
// own; opened from disk, it plays that pair's trace. The page's link is
// relief-tool link's for the pair, byte for byte.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { ROOT, SITE, TOOL, serve, browserFor, openUrl, eachBrowser, tool, runToEnd } = require('./support');

function scratchFolder(t) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-download-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

function run(...args) {
  const result = spawnSync(TOOL, args, { encoding: 'utf8' });
  assert.strictEqual(result.status, 0, result.stderr);
}

// The pair the address carries, as a folder for the tool.
function pairFolderOfAddress(scratch, address) {
  const hash = new URL(address).hash;
  assert.match(hash, /^#logo=1\.[A-Za-z0-9_-]+$/);
  const whole = zlib.inflateRawSync(Buffer.from(hash.slice('#logo=1.'.length), 'base64url'));
  const folder = fs.mkdtempSync(path.join(scratch, 'pair-'));
  fs.writeFileSync(path.join(folder, 'logo.pal'), whole.subarray(0, 768));
  fs.writeFileSync(path.join(folder, 'logo.bin'), whole.subarray(768));
  return folder;
}

// Every download the page starts, its name and its bytes, kept for the test
// (a headless browser saves downloads nowhere the test can read in both).
function keepDownloads(page) {
  return page.evaluate(() => {
    window.downloaded = [];
    const blobs = new Map();
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = create.call(URL, blob);
      blobs.set(url, blob);
      return url;
    };
    HTMLAnchorElement.prototype.click = function () {
      const blob = blobs.get(this.href);
      blob.arrayBuffer().then((bytes) => {
        let text = '';
        const all = new Uint8Array(bytes);
        for (let i = 0; i < all.length; i += 0x8000) text += String.fromCharCode(...all.subarray(i, i + 0x8000));
        window.downloaded.push({ name: this.download, base64: btoa(text) });
      });
    };
  });
}

async function downloadOneFile(page) {
  await page.click('#maker button[name="one-file"]');
  await page.waitForFunction(() => window.downloaded.length > 0, { timeout: 20000 });
  const [{ name, base64 }] = await page.evaluate(() => window.downloaded);
  return { name, bytes: Buffer.from(base64, 'base64') };
}

// The built page as it is installed, and a site relief-tool web wrote with a
// title that has to be escaped: the download carries the site's own title.
const SITES = [
  { what: 'the built page', title: null },
  { what: 'a site with a title', title: 'Tom & Jerry\'s <logo>' },
];

eachBrowser('the maker downloads the one file relief-tool web writes for the pair, and it plays', { timeout: 120000 },
            async (t, name) => {
  const scratch = scratchFolder(t);
  const browser = await browserFor(t, name);
  // A picture: the sample logo, as the tool previews it.
  const picture = path.join(scratch, 'my logo.png');
  tool('preview', '--dir', path.join(ROOT, 'assets'), '--out', picture);
  for (const { what, title } of SITES) {
    const titled = title === null ? [] : ['--title', title];
    let folder = SITE;
    if (title !== null) {
      folder = path.join(scratch, 'site');
      run('web', '--dir', path.join(ROOT, 'assets'), '--out', folder, '--page', SITE, ...titled, '--quiet');
    }
    const server = await serve(folder);
    t.after(() => server.close());
    const page = await openUrl(browser, `${server.url}index.html?fit=cover&relief=soft`);
    const requests = [];
    page.on('request', (request) => requests.push(`${request.method()} ${request.url()}`));
    await (await page.$('#files')).uploadFile(picture);
    await page.waitForFunction(() => location.hash.startsWith('#logo=1.') && window.relief.state === 'playing',
                               { timeout: 20000 });
    const pair = pairFolderOfAddress(scratch, page.url());
    // The link is relief-tool link's for the pair, byte for byte: one compressor for both.
    assert.strictEqual(new URL(page.url()).hash, tool('link', '--dir', pair).trimEnd(), what);
    await keepDownloads(page);
    const downloaded = await downloadOneFile(page);
    assert.strictEqual(downloaded.name, 'my logo.html', what);
    const expected = path.join(scratch, 'expected.html');
    run('web', '--dir', pair, '--out', expected, '--page', SITE, ...titled, '--force', '--quiet');
    assert.ok(downloaded.bytes.equals(fs.readFileSync(expected)),
              `${what}: the download (${downloaded.bytes.length} bytes) is not relief-tool web's file ` +
              `(${fs.statSync(expected).size} bytes)`);
    assert.match(await page.$eval('#status', (status) => status.textContent), /my logo\.html is the intro with this logo/);
    // Only the page's own files, fetched again.
    for (const request of requests) {
      assert.ok(request.startsWith(`GET ${server.url}`) || /^GET (blob|data):/.test(request), request);
    }
    await page.close();

    // Opened from disk, it plays the pair.
    const file = path.join(scratch, 'downloaded.html');
    fs.writeFileSync(file, downloaded.bytes);
    const opened = await openUrl(browser, pathToFileURL(file).href);
    await opened.keyboard.press('Enter');
    await opened.waitForFunction(() => window.relief.state === 'playing', { timeout: 5000 });
    assert.strictEqual(await runToEnd(opened), 'ended');
    assert.deepStrictEqual(await opened.evaluate(() => window.relief.lines),
                           tool('trace', '--dir', pair).trimEnd().split('\n'), what);
    await opened.close();
  }
});
