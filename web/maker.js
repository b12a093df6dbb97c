// The logo maker: a picture the visitor drops or chooses, decoded by the
// browser, made into a pair by relief-tool convert's own steps
// (relief-maker.wasm in a worker), played, and carried in the address.
// convert's choices sit beside the screen, and come from the query under
// convert's names (?fit=cover&relief=soft&relief-width=2&ramp=black,white&background=white).
// Nothing leaves the computer: the picture is read here and made here.
'use strict';

window.reliefMaker = function (page) {
  // What the page takes: the most pixels relief-tool convert holds decoded.
  const MOST_PIXELS = 40e6;
  const RAMPS = [
    ['Night and copper (convert\u2019s own)', ''],
    ['Grey', 'black,white'],
    ['Steel blue', 'black,#203060,#8098c0,white'],
    ['Gold', 'black,#402000,#c08020,#fff0c0'],
    ['Custom\u2026', 'custom'],
  ];
  const panel = document.getElementById('panel');
  const form = document.createElement('form');
  form.id = 'maker';
  form.className = 'visitor';
  form.innerHTML = `
    <div class="choices">
      <label>Fit <select name="fit"><option>contain</option><option>cover</option><option>stretch</option></select></label>
      <label>Relief <select name="relief"><option>auto</option><option>bevel</option><option>soft</option><option>none</option></select></label>
      <label>Width <input name="relief-width" type="number" min="0.5" max="24" step="0.5" placeholder="auto" size="4"></label>
      <label>Ramp <select name="ramp-preset"></select></label>
      <label hidden>Colours <input name="ramp" placeholder="black,#203060,white" size="22"></label>
      <label>Background <input name="background" placeholder="auto" size="8"></label>
    </div>
    <ul id="maker-report" aria-live="polite"></ul>
    <div class="choices">
      <button type="button" name="copy">Copy link</button>
      <button type="button" name="bin">logo.bin</button>
      <button type="button" name="pal">logo.pal</button>
      <button type="button" name="one-file" title="The intro with this logo in one HTML file, as relief-tool web --out NAME.html writes it: it plays from disk too">One-file page</button>
    </div>
    <p class="note">The picture stays on this computer: it is read and made into a logo here, nothing is uploaded.
      Colour mode (<code>--mode colour</code>) is relief-tool convert\u2019s; here the palette is a ramp.</p>`;
  panel.append(form);
  const style = document.createElement('style');
  style.textContent = `#maker { display: flex; flex-direction: column; align-items: center; gap: .3rem; max-width: 44rem; }
    #maker .choices { display: flex; flex-wrap: wrap; gap: .4rem .8rem; justify-content: center; align-items: center; }
    #maker input { font: inherit; color: #eee; background: #222; border: 1px solid #555; border-radius: 4px; padding: .3rem; }
    #maker-report { margin: 0; padding: 0; list-style: none; text-align: center; color: #eee; }
    #maker-report .warning, #maker-report .error { color: #fc6; }
    #maker .note { margin: 0; font-size: .85em; color: #999; text-align: center; }`;
  document.head.append(style);
  const field = (name) => form.elements.namedItem(name);
  const presets = field('ramp-preset');
  for (const [label, value] of RAMPS) presets.add(new Option(label, value));

  // The query's choices, named as convert's options.
  for (const name of ['fit', 'relief', 'relief-width', 'background']) {
    if (page.params.has(name)) field(name).value = page.params.get(name);
  }
  if (page.params.has('ramp')) {
    const asked = page.params.get('ramp');
    const preset = RAMPS.find(([, value]) => value === asked);
    presets.value = preset ? preset[1] : 'custom';
    field('ramp').value = asked;
  }
  field('ramp').parentElement.hidden = presets.value !== 'custom';

  function choices() {
    const width = field('relief-width').value.trim();
    return {
      fit: field('fit').value,
      relief: field('relief').value,
      reliefWidth: width === '' ? null : Number(width),
      ramp: presets.value === 'custom' ? field('ramp').value.trim() : presets.value,
      background: field('background').value.trim(),
    };
  }

  const reportList = document.getElementById('maker-report');
  function report(lines) {
    reportList.replaceChildren(...lines.map(([kind, text]) => {
      const item = document.createElement('li');
      item.className = kind;
      item.textContent = kind === 'relief' ? `relief: ${text}` : kind === 'warning' ? `warning: ${text}` : text;
      return item;
    }));
  }

  // The core's code, compiled once; each picture gets a worker of its own.
  let core = null;
  function compiledCore() {
    if (!core) core = WebAssembly.compileStreaming(fetch('relief-maker.wasm'));
    return core;
  }

  let picture = null;  // {name, format, png} or {name, format, width, height, rgba}
  let made = null;     // {bin, pal, link}

  // The file's first bytes say what it is; the declared size is checked before decoding.
  async function sniff(file) {
    const head = new Uint8Array(await file.slice(0, 64 * 1024).arrayBuffer());
    const at = (i) => head[i] ?? 0;
    const text = (from, length) => String.fromCharCode(...head.subarray(from, from + length));
    if (text(0, 8) === '\x89PNG\r\n\x1a\n') {
      return { format: 'PNG', width: ((at(16) << 24) | (at(17) << 16) | (at(18) << 8) | at(19)) >>> 0,
               height: ((at(20) << 24) | (at(21) << 16) | (at(22) << 8) | at(23)) >>> 0 };
    }
    if (at(0) === 0xFF && at(1) === 0xD8) {
      for (let i = 2; i + 9 < head.length;) {
        if (head[i] !== 0xFF) break;
        const marker = head[i + 1];
        if (marker >= 0xC0 && marker <= 0xCF && ![0xC4, 0xC8, 0xCC].includes(marker)) {
          return { format: 'JPEG', height: (head[i + 5] << 8) | head[i + 6], width: (head[i + 7] << 8) | head[i + 8] };
        }
        i += 2 + ((head[i + 2] << 8) | head[i + 3]);
      }
      return { format: 'JPEG' };
    }
    if (text(0, 4) === 'GIF8') return { format: 'GIF', width: at(6) | (at(7) << 8), height: at(8) | (at(9) << 8) };
    if (text(0, 4) === 'RIFF' && text(8, 4) === 'WEBP') return { format: 'WebP' };
    return { format: '' };
  }

  const megapixels = (pixels) => `${Math.round(pixels / 1e6)} megapixels`;

  async function decode(file) {
    if (file.size === 0) throw new Error('the file is empty');
    const found = await sniff(file);
    if (!found.format) throw new Error('it is no picture the page reads (PNG, JPEG, GIF or WebP)');
    if (found.width * found.height > MOST_PIXELS) {
      throw new Error(`it is ${found.width} x ${found.height} (${megapixels(found.width * found.height)}): the page takes pictures up to ${megapixels(MOST_PIXELS)}, relief-tool convert takes it`);
    }
    // A PNG goes to the worker whole, to be decoded as relief-tool decodes it.
    if (found.format === 'PNG') {
      return { name: file.name, format: found.format, png: new Uint8Array(await file.arrayBuffer()) };
    }
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', imageOrientation: 'from-image' });
    } catch {
      throw new Error(`it is a damaged ${found.format}, or one this browser cannot decode`);
    }
    const { width, height } = bitmap;
    if (width * height > MOST_PIXELS) {
      bitmap.close();
      throw new Error(`it is ${width} x ${height} (${megapixels(width * height)}): the page takes pictures up to ${megapixels(MOST_PIXELS)}`);
    }
    const canvas = new OffscreenCanvas(width, height);
    const drawing = canvas.getContext('2d', { willReadFrequently: true });
    drawing.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = new Uint8Array(drawing.getImageData(0, 0, width, height).data.buffer);
    canvas.width = canvas.height = 0;
    return { name: file.name, format: found.format, width, height, rgba };
  }

  // The picture's bytes go to the worker and come back with the pair, so
  // that a 12 MP picture is held once, not once more for each run.
  const WORKER_PATIENCE_MS = 60000;
  function runCore(wasm, chosen) {
    return new Promise((resolve) => {
      const worker = new Worker('maker-worker.js');
      const key = chosen.png ? 'png' : 'rgba';
      const done = (result) => {
        clearTimeout(watchdog);
        worker.terminate();
        if (result[key]) chosen[key] = result[key];
        resolve(result);
      };
      // A worker the browser ends for want of memory never answers.
      const watchdog = setTimeout(() => done({ report: [['error', 'the maker stopped: the picture needs more memory than this browser gives it']] }),
                                  WORKER_PATIENCE_MS);
      worker.onmessage = ({ data }) => done(data);
      worker.onerror = (event) => {
        event.preventDefault();
        done({ report: [['error', event.message || 'the maker stopped']] });
      };
      const bytes = chosen[key];
      chosen[key] = null;
      worker.postMessage({ wasm, width: chosen.width, height: chosen.height, [key]: bytes, choices: choices(), format: chosen.format },
                         [bytes.buffer]);
    });
  }

  async function makeOnce() {
    const chosen = picture;
    page.say(`Making a logo of ${chosen.name}\u2026`);
    const result = await runCore(await compiledCore(), chosen);
    if (chosen !== picture) return;  // another picture came meanwhile
    const lines = result.width ? [['read', `read ${chosen.name}: ${result.width} x ${result.height} ${chosen.format}`], ...result.report]
                               : result.report;
    report(lines);
    if (!result.bin) {
      if (result.width === undefined) picture = null;  // the picture is no use again
      const why = result.report.filter(([kind]) => kind === 'error').map(([, text]) => text).join(' ');
      page.say(`No logo made of ${chosen.name}: ${why}.`);
      return;
    }
    made = { bin: result.bin, pal: result.pal, link: await page.linkFor(result.pal, result.bin), name: chosen.name };
    page.showLink(made.link);
    page.usePair(new Map([['logo.bin', made.bin], ['logo.pal', made.pal]]), `your logo of ${chosen.name}`);
  }

  // One run at a time: choices changed meanwhile make the logo once more after it.
  let busy = false;
  let again = false;
  async function make() {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      do {
        again = false;
        if (picture) await makeOnce();
      } while (again);
    } finally {
      busy = false;
    }
  }

  async function take(file) {
    page.say(`Reading ${file.name}\u2026`);
    let decoded;
    try {
      decoded = await decode(file);
    } catch (error) {
      // The logo that played before stays.
      page.say(`No logo made of ${file.name}: ${error.message}.`);
      return;
    }
    picture = decoded;
    await make();
  }

  function download(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // The one-file page of the pair, as relief-tool web --out NAME.html writes it
  // for this site: the site's own files, fetched again (GETs of the page's own
  // files), packed by the tool's own packer in a worker of its own. Named
  // after the picture: holiday.jpg gives holiday.html.
  const ONE_FILE_PARTS = ['index.html', 'relief.js', 'relief-page.js', 'relief-page.wasm'];
  async function oneFilePage(pair) {
    const parts = await Promise.all(ONE_FILE_PARTS.map(async (name) => {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`the page's ${name} did not load`);
      return new Uint8Array(await response.arrayBuffer());
    }));
    parts.push(pair.bin.slice(), pair.pal.slice());
    const wasm = await compiledCore();
    const result = await new Promise((resolve) => {
      const worker = new Worker('maker-worker.js');
      const done = (data) => (worker.terminate(), resolve(data));
      worker.onmessage = ({ data }) => done(data);
      worker.onerror = (event) => (event.preventDefault(), done({ report: [['error', event.message || 'the maker stopped']] }));
      worker.postMessage({ wasm, oneFileParts: parts }, parts.map((part) => part.buffer));
    });
    if (!result.html) throw new Error(result.report.map(([, text]) => text).join(' '));
    return result.html;
  }

  async function downloadOneFile() {
    if (!made) return;
    const pair = made;
    const name = `${pair.name.replace(/\.[^.]*$/, '') || 'intro'}.html`;
    page.say(`Packing the one-file page ${name}\u2026`);
    try {
      download(name, await oneFilePage(pair));
      page.say(`${name} is the intro with this logo in one file: it plays by itself, from disk too.`);
    } catch (error) {
      page.say(`No one-file page: ${error.message}.`);
    }
  }

  form.addEventListener('change', (event) => {
    if (event.target === presets) field('ramp').parentElement.hidden = presets.value !== 'custom';
    if (event.target === presets && presets.value === 'custom') return;
    if (picture) make();
  });
  form.addEventListener('submit', (event) => event.preventDefault());
  field('copy').addEventListener('click', async () => {
    if (!made) return;
    try {
      await navigator.clipboard.writeText(location.href);
      page.say('The link is copied: it plays this logo wherever it is opened.');
    } catch {
      page.say(`Copy the address from the address bar: the browser kept the clipboard to itself.`);
    }
  });
  field('bin').addEventListener('click', () => made && download('logo.bin', made.bin));
  field('pal').addEventListener('click', () => made && download('logo.pal', made.pal));
  field('one-file').addEventListener('click', downloadOneFile);

  // For the page's tests: the current pair.
  return { take, made: () => made };
};
