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

  let picture = null;  // {name, format, png} or {name, format, width, height, rgba, head}
  let made = null;     // {bin, pal, link}

  // Enough of a file for a JPEG's markers before its frame: EXIF's thumbnail, an ICC profile's pieces.
  const HEAD_BYTES = 1 << 20;

  // The file's first bytes say what it is; the declared size is checked before decoding.
  async function sniff(head) {
    const at = (i) => head[i] ?? 0;
    const text = (from, length) => String.fromCharCode(...head.subarray(from, from + length));
    if (text(0, 8) === '\x89PNG\r\n\x1a\n') {
      return { format: 'PNG', width: ((at(16) << 24) | (at(17) << 16) | (at(18) << 8) | at(19)) >>> 0,
               height: ((at(20) << 24) | (at(21) << 16) | (at(22) << 8) | at(23)) >>> 0 };
    }
    if (at(0) === 0xFF && at(1) === 0xD8) {
      const icc = [];  // the APP2 pieces of its ICC profile, by their numbers from 1
      for (let i = 2; i + 9 < head.length;) {
        if (head[i] !== 0xFF) break;
        const marker = head[i + 1];
        const end = i + 2 + ((head[i + 2] << 8) | head[i + 3]);
        if (marker === 0xE2 && text(i + 4, 12) === 'ICC_PROFILE\0') icc.push([head[i + 16], head[i + 17], head.subarray(i + 18, end)]);
        if (marker >= 0xC0 && marker <= 0xCF && ![0xC4, 0xC8, 0xCC].includes(marker)) {
          const space = { 1: 'GRAY', 3: 'RGB ', 4: 'CMYK' }[head[i + 9]];
          // As libjpeg joins them: pieces 1 to n of n, each once, or no profile.
          icc.sort(([a], [b]) => a - b);
          const whole = icc.length && icc.every(([number, count], k) => number === k + 1 && count === icc.length);
          const profile = whole ? new Uint8Array(await new Blob(icc.map(([, , piece]) => piece)).arrayBuffer()) : null;
          return { format: 'JPEG', height: (head[i + 5] << 8) | head[i + 6], width: (head[i + 7] << 8) | head[i + 8],
                   profile: whole || !icc.length ? convertedProfile(profile, space) : undefined };
        }
        i = end;
      }
      return { format: 'JPEG' };
    }
    if (text(0, 4) === 'GIF8') return { format: 'GIF', width: at(6) | (at(7) << 8), height: at(8) | (at(9) << 8) };
    if (text(0, 4) === 'RIFF' && text(8, 4) === 'WEBP') {
      // Its ICCP chunk comes before the picture's own.
      for (let i = 12; i + 8 <= head.length;) {
        const size = (at(i + 4) | (at(i + 5) << 8) | (at(i + 6) << 16) | (at(i + 7) << 24)) >>> 0;
        if (text(i, 4) === 'ICCP') return { format: 'WebP', profile: convertedProfile(head.subarray(i + 8, i + 8 + size), 'RGB ') };
        if (text(i, 4) !== 'VP8X') break;
        i += 8 + size + (size & 1);
      }
      return { format: 'WebP', profile: null };
    }
    return { format: '' };
  }

  const megapixels = (pixels) => `${Math.round(pixels / 1e6)} megapixels`;

  // An embedded ICC profile's kind of colour ("RGB ", "GRAY", "CMYK") and
  // name; null for one without an ICC header (lcms2 reads none such, and
  // relief-tool leaves it out).
  function profileFacts(icc) {
    const text = (from, length) => String.fromCharCode(...icc.subarray(from, Math.min(from + length, icc.length)));
    const u32 = (at) => (at + 4 <= icc.length ? new DataView(icc.buffer, icc.byteOffset + at, 4).getUint32(0) : 0);
    if (icc.length < 132 || text(36, 4) !== 'acsp') return null;
    let name = '';
    for (let i = 0, entry = 132; i < u32(128) && entry + 12 <= icc.length; ++i, entry += 12) {
      if (text(entry, 4) !== 'desc') continue;
      const tag = u32(entry + 4);
      // ICC 2's 'desc' (a count and ASCII) or ICC 4's 'mluc' (the first record, UTF-16BE).
      if (text(tag, 4) === 'desc') name = text(tag + 12, Math.min(u32(tag + 8), 128));
      if (text(tag, 4) === 'mluc') {
        const from = tag + u32(tag + 24);
        const units = Math.min(u32(tag + 20), Math.max(0, icc.length - from), 256) >> 1;
        name = String.fromCharCode(...Array.from({ length: units }, (_, k) => (icc[from + 2 * k] << 8) | icc[from + 2 * k + 1]));
      }
    }
    return { space: text(16, 4), name: name.replace(/\0[^]*$/, '').trim() };
  }

  // The profile relief-tool convert converts to sRGB with lcms2: one of the
  // picture's kind of colour, and not sRGB's own (which changes nothing).
  function convertedProfile(icc, space) {
    const facts = icc && profileFacts(icc);
    if (!facts || facts.space !== space || /sRGB/i.test(facts.name)) return null;
    return { name: facts.name || 'without a name', space };
  }

  // A PNG's iCCP profile, inflated (at most what relief-tool reads of a chunk).
  async function pngProfile(png) {
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    for (let at = 8; at + 8 <= png.length;) {
      const length = view.getUint32(at);
      const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
      if (type === 'IDAT') return null;
      if (type === 'iCCP') {
        const data = png.subarray(at + 8, Math.min(at + 8 + length, png.length));
        const start = data.indexOf(0) + 2;
        if (start < 2) return null;
        const reader = new Blob([data.subarray(start)]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
        const parts = [];
        try {
          for (let size = 0, step; !(step = await reader.read()).done;) {
            size += step.value.length;
            if (size > 8 << 20) return null;
            parts.push(step.value);
          }
        } catch {
          return null;
        } finally {
          reader.cancel().catch(() => {});
        }
        return new Uint8Array(await new Blob(parts).arrayBuffer());
      }
      at += 12 + length;
    }
    return null;
  }

  // A picture's worker, started while the browser decodes it: its script
  // and module are ready when the pixels come.
  function startedWorker() {
    const worker = new Worker('maker-worker.js');
    compiledCore().then((wasm) => worker.postMessage({ prepare: true, wasm }), () => {});
    return worker;
  }

  async function decode(file) {
    if (file.size === 0) throw new Error('the file is empty');
    const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
    const found = { ...await sniff(head), head };
    if (!found.format) throw new Error('it is no picture the page reads (PNG, JPEG, GIF or WebP)');
    if (found.width * found.height > MOST_PIXELS) {
      throw new Error(`it is ${found.width} x ${found.height} (${megapixels(found.width * found.height)}): the page takes pictures up to ${megapixels(MOST_PIXELS)}, relief-tool convert takes it`);
    }
    const worker = startedWorker();
    try {
      return { ...await decodeFound(file, found), worker };
    } catch (error) {
      worker.terminate();
      throw error;
    }
  }

  async function decodeFound(file, found) {
    // A PNG goes to the worker whole, to be decoded as relief-tool decodes
    // it; one with a colour profile to convert, to the browser, which converts it.
    if (found.format === 'PNG') {
      const png = new Uint8Array(await file.arrayBuffer());
      found.profile = convertedProfile(await pngProfile(png), [0, 4].includes(png[25]) ? 'GRAY' : 'RGB ');
      if (!found.profile) return { name: file.name, format: found.format, png };
    }
    let bitmap;
    try {
      // Where relief-tool takes the colours as they are, so does the browser
      // (Firefox's conversion from an sRGB profile to sRGB moves some by one).
      bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', imageOrientation: 'from-image',
                                               colorSpaceConversion: found.profile === null ? 'none' : 'default' });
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
    // The file's first bytes, for the worker to find the EXIF orientation the browser turned it by.
    const head = ['JPEG', 'PNG'].includes(found.format) ? found.head : undefined;
    return { name: file.name, format: found.format, width, height, rgba, head, profile: found.profile };
  }

  // The picture's bytes go to the worker and come back with the pair, so
  // that a 12 MP picture is held once, not once more for each run.
  const WORKER_PATIENCE_MS = 60000;
  function runCore(wasm, chosen) {
    return new Promise((resolve) => {
      const worker = chosen.worker || new Worker('maker-worker.js');
      chosen.worker = null;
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
      worker.postMessage({ wasm, width: chosen.width, height: chosen.height, [key]: bytes, head: chosen.head,
                           choices: choices(), format: chosen.format }, [bytes.buffer]);
    });
  }

  // How far the browser's conversion (skcms, qcms) may be from lcms2's, in
  // the pair's levels, for RGB and grey profiles: 1 was the most seen (Display
  // P3, Adobe RGB, grey gamma). A CMYK profile's was not measured.
  const PROFILE_LEVELS = 2;
  const profileNote = ({ name, space }) => `its colour profile (${name}) was converted to sRGB by this browser; relief-tool convert converts it with lcms2, so its pair may differ from this one` +
    (space === 'CMYK' ? '' : ` by up to ${PROFILE_LEVELS} levels`);

  async function makeOnce() {
    const chosen = picture;
    page.say(`Making a logo of ${chosen.name}\u2026`);
    const result = await runCore(await compiledCore(), chosen);
    if (chosen !== picture) return;  // another picture came meanwhile
    const lines = result.width ? [['read', `read ${chosen.name}: ${result.width} x ${result.height} ${chosen.format}`], ...result.report]
                               : result.report;
    if (result.bin && chosen.profile) lines.push(['note', profileNote(chosen.profile)]);
    report(lines);
    if (!result.bin) {
      if (result.width === undefined) picture = null;  // the picture is no use again
      const why = result.report.filter(([kind]) => kind === 'error').map(([, text]) => text).join(' ');
      page.say(`No logo made of ${chosen.name}: ${why}.`);
      return;
    }
    made = { bin: result.bin, pal: result.pal, link: result.link, name: chosen.name };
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
    // A picture that never got to the core gives its worker back.
    if (picture && picture.worker) picture.worker.terminate();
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
