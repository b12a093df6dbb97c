// The page around the intro: loads the sample pair (or the visitor's own),
// plays on a click or Enter, shows each retrace start's picture as the run
// draws it, and says beside the screen what an error report means.
// ?autoplay plays at once (there is no sound, so browsers allow it), ?loop
// plays again after each complete run, ?machine=NAME picks a machine model,
// ?embed (or any frame) fills the frame with the picture, f toggles fullscreen.
// A page written as one file (relief-tool web --out NAME.html) carries its
// .wasm and its pair inline, deflated, so that it plays from file:// too.
// A picture dropped or chosen goes to the maker (maker.js, loaded then), which
// makes a pair of it as relief-tool convert does. An address ending in
// #logo=1.<base64url of raw DEFLATE of logo.pal's 768 bytes and logo.bin>
// plays that pair (relief-tool link prints one for a folder's pair).
// Test hooks: ?trace writes the virtual-time trace into <pre id="trace">;
// ?capture=N keeps the canvas of retrace N in relief.captured; window.relief
// holds {state, lines} during a real-time run, and for measuring, how late
// each retrace start came (lateness) and was on the canvas (drawn), in ms.
'use strict';

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const LOOP_PAUSE_MS = 1000;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const playButton = document.getElementById('play');
  const fullscreenButton = document.getElementById('fullscreen');
  const fileInput = document.getElementById('files');
  const machineSelect = document.getElementById('machine');
  const statusLine = document.getElementById('status');
  const explanation = document.getElementById('explanation');
  const kiosk = document.body.classList.contains('kiosk');
  // Inside another page the screen waits for a click: the focus stays where the visitor has it.
  const framed = window.self !== window.top;
  // ?embed, or any frame: the picture fills the frame, Play and Fullscreen over it.
  if (framed || params.has('embed')) document.documentElement.classList.add('embed');

  // state: idle, playing, ended or error; lines: "<n> <screen crc> <dac crc>" per retrace start.
  const relief = { state: 'idle', lines: [], lateness: [], drawn: [], clickedAt: null, firstFrameMs: null, captured: null,
                   pictureChosenAt: null, pictureToFrameMs: null };
  window.relief = relief;
  const captureAt = params.has('capture') ? Number(params.get('capture')) : null;

  let files = new Map();  // "logo.bin" / "logo.pal" -> Uint8Array
  let filesLabel = 'the logo';
  let module = null;
  let page = 0;
  let report = '';  // what the run printed
  // What the module says of the pair given to it: each palette entry's
  // [r, g, b] as the screen shows it.
  let screenColours = [];
  let running = null;  // the promise of the run in progress
  let starting = false;  // a run is being started: a second start waits for nothing and is dropped
  let loopTimer = null;  // the next run of ?loop
  // While a run sleeps, the page calls the module's functions directly: this
  // emscripten's ccall would take a call made then for the run's own end.

  const pending = new Set();  // pictures waiting for their moment
  const hex = (value) => value.toString(16).padStart(8, '0');

  // A null `rgba`: the canvas shows this picture already.
  function drawPicture(rgba, retrace, dueMs) {
    if (rgba) context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), WIDTH, HEIGHT), 0, 0);
    const now = performance.now();
    if (dueMs >= 0) relief.drawn.push(now - dueMs);
    if (relief.firstFrameMs === null && relief.clickedAt !== null) relief.firstFrameMs = now - relief.clickedAt;
    // A frame of the run that the chosen picture started, not of one it stopped.
    if (relief.pictureChosenAt !== null && relief.pictureToFrameMs === null && relief.clickedAt > relief.pictureChosenAt) relief.pictureToFrameMs = now - relief.pictureChosenAt;
    if (retrace === captureAt && dueMs >= 0) relief.captured = Array.from(context.getImageData(0, 0, WIDTH, HEIGHT).data);
  }

  function dropPending() {
    for (const timer of pending) clearTimeout(timer);
    pending.clear();
  }

  function clearCanvas() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, WIDTH, HEIGHT);
  }

  function say(text) { statusLine.textContent = text; }

  function explain(text) {
    explanation.textContent = text;
    explanation.hidden = !text;
  }

  const luma = ([r, g, b]) => 0.299 * r + 0.587 * g + 0.114 * b;

  // What each run-time error means here, by its number; the report's texts,
  // and the palette entry it is drawn in, are the module's (see reportFacts).
  const MEANINGS = [
    [54, 'logo.bin is not a memory image: convert a picture with relief-tool convert.'],
    [53, 'There is no logo.bin: choose a picture (or a logo.bin and its logo.pal) with “Your picture…”.'],
    [7, 'The emulated PC had too little memory for the picture.'],
    [5, 'The emulated PC could not switch to 320 × 200 in 256 colours.'],
  ];

  let reportFacts = { meanings: [], colour: 0 };
  function readReportFacts() {
    reportFacts = {
      meanings: MEANINGS.map(([error, words]) => [module.ccall('relief_error_text', 'string', ['number'], [error]), words]),
      colour: module.ccall('relief_report_colour', 'number', [], []),
    };
  }

  // The run-time's report in plain words, and why the screen may not show it.
  function explainReport(text) {
    const found = reportFacts.meanings.find(([error]) => text.includes(`${error} in module`));
    const words = [found ? found[1] : 'The intro stopped with an error report of its run-time, shown on the screen as the PC showed it.'];
    const reportColour = reportFacts.colour;
    if (Math.abs(luma(screenColours[reportColour]) - luma(screenColours[0])) < 64) {
      words.push(`The screen shows the report in colour ${reportColour} of this logo's palette, close to its background, so it is hard to see.`);
    }
    if (running) words.push('Click the screen or press a key to end it, as the PC waited for one.');
    return words.join(' ');
  }

  // Before the first run: where the screen is, and what starts it. Not a
  // frame of the intro's, which never draws before a click.
  function drawInvitation() {
    clearCanvas();
    context.fillStyle = '#888';
    context.font = '16px system-ui, sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText('\u25B6  Click to play', WIDTH / 2, HEIGHT / 2);
  }

  const handlers = {
    reliefLine(retrace, screenCrc, dacCrc) {
      relief.lines.push(`${retrace} ${hex(screenCrc)} ${hex(dacCrc)}`);
    },
    // Work that the emulated machine is charged for (a slow model's unpaced
    // sweep) runs ahead of the real clock between two waits: its retrace
    // starts are shown when they are due, not all at once (those due before
    // the run next sleeps, as soon as it does).
    reliefPicture(rgba, retrace, dueMs, startedMs) {
      if (dueMs >= 0) relief.lateness.push(startedMs - dueMs);
      const ahead = dueMs - performance.now();
      if (dueMs < 0 || ahead <= 1) {
        drawPicture(rgba, retrace, dueMs);
        return;
      }
      const copy = rgba && rgba.slice();
      const timer = setTimeout(() => {
        pending.delete(timer);
        drawPicture(copy, retrace, dueMs);
      }, ahead);
      pending.add(timer);
    },
    reliefText(text) {
      // The run-time's error report: the intro prints nothing else.
      if (relief.state === 'playing') relief.state = 'error';
      report += text;
      say(report.split(/\r?\n/).map((line) => line.trim()).filter(Boolean).join(' — '));
      explain(explainReport(report));
    },
  };

  // Never while a run sleeps: these are calls through ccall.
  function giveFilesToPage() {
    for (const name of ['logo.bin', 'logo.pal']) {
      const bytes = files.get(name);
      if (!bytes) {
        module.ccall('relief_page_remove_file', null, ['number', 'string'], [page, name]);
        continue;
      }
      const stored = module.ccall('relief_page_put_file', 'number', ['number', 'string', 'array', 'number'],
        [page, name, bytes, bytes.length]);
      if (!stored) throw new Error(`${name} is larger than the page can hold`);
    }
    const colours = module.ccall('relief_page_colours', 'number', ['number'], [page]);
    screenColours = Array.from({ length: 256 }, (_, entry) => Array.from(module.HEAPU8.subarray(colours + 3 * entry, colours + 3 * entry + 3)));
  }

  // The page's memory is fixed: of a file of any size it takes only the
  // bytes the intro reads (a palette's 768, a picture's header and data),
  // which the run cannot tell from the whole file.
  function readPart(name, bytes) {
    const head = bytes.subarray(0, module._relief_page_head_bytes());
    const kept = module.ccall('relief_page_bytes_read', 'number', ['string', 'array', 'number', 'number'],
      [name, head, head.length, bytes.length]);
    return bytes.slice(0, kept);
  }

  async function readFilePart(name, file) {
    const head = new Uint8Array(await file.slice(0, module._relief_page_head_bytes()).arrayBuffer());
    const kept = module.ccall('relief_page_bytes_read', 'number', ['string', 'array', 'number', 'number'],
      [name, head, head.length, file.size]);
    return new Uint8Array(await file.slice(0, kept).arrayBuffer());
  }

  // Ends the run's sleep now, so that it sees at once what the page just told it.
  function wakeRun() {
    if (module && module.reliefWake) module.reliefWake();
  }

  function pressKey() {
    module._relief_page_key(page);
    wakeRun();
  }

  async function stopRun() {
    if (!running) return;
    module._relief_page_stop(page);
    wakeRun();
    await running;
    dropPending();
  }

  // One start at a time: a second one while a run is being started (a fast
  // double activation, a script) would enter the run-time twice.
  async function play() {
    if (!module || starting) return;
    starting = true;
    let run;
    try {
      ({ run } = await startRun());
    } catch (error) {
      showFailure(error);
      return;
    } finally {
      starting = false;
    }
    let exitCode;
    try {
      exitCode = await run;
    } catch (error) {
      if (running === run) running = null;
      showFailure(error);
      return;
    }
    if (running !== run) return;  // replaced by a newer run
    running = null;
    stage.classList.remove('running');
    if (relief.state === 'playing') {
      relief.state = exitCode === 0 ? 'ended' : 'error';
      if (exitCode === 0) say(`Played ${filesLabel}. Click or press Enter to play again.`);
    }
    if (relief.state === 'error') {
      clearCanvas();
      explain(explainReport(report));
    }
    if (relief.state === 'ended' && params.has('loop')) loopTimer = setTimeout(play, LOOP_PAUSE_MS);
  }

  // The page itself failed (not the intro, whose errors are its report).
  function showFailure(error) {
    relief.state = 'error';
    stage.classList.remove('running');
    dropPending();
    clearCanvas();
    say(`The page could not play ${filesLabel}: ${error.message}`);
  }

  // Stops the run in progress and starts a new one; returns {run: its promise}
  // (a promise returned bare would be waited for).
  async function startRun() {
    relief.clickedAt = performance.now();
    await stopRun();
    if (chosenPair) {
      files = new Map(Array.from(chosenPair, ([name, bytes]) => [name, readPart(name, bytes)]));
      chosenPair = null;
    }
    giveFilesToPage();
    showIcon();
    relief.state = 'playing';
    relief.lines = [];
    relief.lateness = [];
    relief.drawn = [];
    relief.firstFrameMs = null;
    relief.captured = null;
    if (report) explain('');  // the last run's report; a ?machine warning stays
    report = '';
    clearTimeout(loopTimer);
    playButton.textContent = 'Replay';
    say(`Playing ${filesLabel}.`);
    const machine = Number(machineSelect.value);
    const run = module.ccall('relief_page_play', 'number', ['number', 'number'], [page, machine], { async: true });
    running = run;
    stage.classList.add('running');
    return { run };
  }

  // The focus stays on the screen, in fullscreen and out of it, so that keys still reach the run.
  function toggleFullscreen() {
    const keepFocus = () => stage.focus({ preventScroll: true });
    if (document.fullscreenElement) document.exitFullscreen().then(keepFocus, () => {});
    else if (stage.requestFullscreen) stage.requestFullscreen().then(keepFocus, () => {});
  }

  // A click or key on the screen plays, or ends the report's key wait.
  function activate() {
    if (relief.state === 'playing' || (relief.state === 'error' && running)) {
      pressKey();
    } else {
      play();
    }
  }

  // f (as in video players), F11, Alt+Enter. While the report waits for a key, f is a key like any other.
  function isFullscreenKey(event) {
    if (event.key === 'f' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      return !(relief.state === 'error' && running) && !['INPUT', 'SELECT', 'TEXTAREA'].includes(document.activeElement.tagName);
    }
    return event.key === 'F11' || (event.key === 'Enter' && event.altKey);
  }

  async function readChosen(fileList) {
    if (!module) {
      say('The page is still loading: choose your files again in a moment.');
      return;
    }
    const all = Array.from(fileList);
    const isPair = (file) => /\.(bin|pal)$/i.test(file.name);
    const picture = all.find((file) => !isPair(file));
    if (picture && !kiosk) {
      if (inlineBlock('relief-page.wasm')) {
        say('This one-file page plays its own logo: the site relief-tool web writes makes logos of pictures, and so does relief-tool convert.');
      } else {
        takePicture(picture);
      }
      return;
    }
    const chosen = new Map();
    for (const file of all) {
      const name = file.name.toLowerCase();
      if (name.endsWith('.bin')) chosen.set('logo.bin', await readFilePart('logo.bin', file));
      else if (name.endsWith('.pal')) chosen.set('logo.pal', await readFilePart('logo.pal', file));
    }
    if (!chosen.has('logo.bin')) {
      say('Choose a picture, or a logo.bin (and its logo.pal).');
      return;
    }
    usePair(chosen, chosen.has('logo.pal') ? 'your logo' : 'your logo, without a palette');
  }

  // Played at once; the module takes the pair once the run in progress has
  // stopped (its calls would be taken for that run's own end while it sleeps).
  let chosenPair = null;
  function usePair(pair, label) {
    chosenPair = pair;
    filesLabel = label;
    play();
  }

  // The maker, fetched with its worker and core only when the first picture comes.
  let maker = null;
  function takePicture(file) {
    relief.pictureChosenAt = performance.now();
    relief.pictureToFrameMs = null;
    if (!maker) {
      maker = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'maker.js';
        script.onload = () => resolve(window.reliefMaker({ usePair, say, explain, params, showLink }));
        script.onerror = () => reject(new Error('maker.js did not load'));
        document.body.append(script);
      });
    }
    maker.then((made) => made.take(file)).catch((error) => {
      maker = null;
      say(`The page could not make a logo of ${file.name}: ${error.message}`);
    });
  }

  // The link: "#logo=1." and the pair, raw-deflated, in base64url without
  // padding; the maker's worker writes it as relief-tool link does.
  const LINK_PREFIX = '#logo=1.';
  const MOST_LINK_BYTES = 768 + 7 + 0xFFFF;

  function showLink(hash) {
    history.replaceState(null, '', location.pathname + location.search + hash);
  }

  // The pair a link carries; throws an Error whose message says what is wrong with it.
  async function pairOfLink(hash) {
    if (!hash.startsWith(LINK_PREFIX)) throw new Error('it is not a link this page writes (#logo=1.…)');
    const text = hash.slice(LINK_PREFIX.length);
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('it holds characters that are no base64url');
    if (text.length > 4 * MOST_LINK_BYTES) throw new Error('it is larger than any logo');
    const packed = Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch {
        throw new Error('it is damaged or cut short');
      }
      if (step.done) break;
      size += step.value.length;
      if (size > MOST_LINK_BYTES) {
        reader.cancel();
        throw new Error('it unpacks to more than any logo');
      }
      parts.push(step.value);
    }
    const whole = new Uint8Array(size);
    parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
    if (size <= 768) throw new Error('it holds no logo.pal and logo.bin');
    return new Map([['logo.pal', whole.slice(0, 768)], ['logo.bin', whole.slice(768)]]);
  }

  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  }

  // A one-file page's files: <script type="application/octet-stream" data-file=NAME>, deflated, base64.
  function inlineBlock(name) {
    return document.querySelector(`script[type="application/octet-stream"][data-file="${name}"]`);
  }

  async function inflate(block) {
    const packed = Uint8Array.from(atob(block.textContent), (character) => character.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function loadSample() {
    const sample = new Map();
    for (const name of ['logo.bin', 'logo.pal']) {
      const block = inlineBlock(name);
      const bytes = block ? await inflate(block) : await fetchBytes(name);
      if (bytes) sample.set(name, bytes);
    }
    return sample;
  }

  async function loadModule() {
    const block = inlineBlock('relief-page.wasm');
    if (block) handlers.wasmBinary = await inflate(block);
    return createReliefModule(handlers);
  }

  // The tab's icon: the picture given to the page as the intro loads it, in
  // its own palette, 4:3 on entry 0's colour; none for a picture it refuses.
  function showIcon() {
    const picture = module.ccall('relief_page_logo_picture', 'number', ['number'], [page]);
    if (!picture) return;
    const image = module.HEAPU8.slice(picture, picture + WIDTH * HEIGHT);
    const colours = screenColours;
    const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
    for (let i = 0; i < WIDTH * HEIGHT; ++i) {
      rgba.set(colours[image[i]], 4 * i);
      rgba[4 * i + 3] = 255;
    }
    const whole = document.createElement('canvas');
    whole.width = WIDTH;
    whole.height = HEIGHT;
    whole.getContext('2d').putImageData(new ImageData(rgba, WIDTH, HEIGHT), 0, 0);
    const icon = document.createElement('canvas');
    icon.width = icon.height = 32;
    const drawing = icon.getContext('2d');
    drawing.fillStyle = `rgb(${colours[0].join(',')})`;
    drawing.fillRect(0, 0, 32, 32);
    drawing.imageSmoothingQuality = 'high';
    drawing.drawImage(whole, 0, 4, 32, 24);
    document.getElementById('icon').href = icon.toDataURL('image/png');
  }

  function fillMachines() {
    const fastest = new Option('Infinitely fast', '-1');
    machineSelect.add(fastest);
    const count = module.ccall('relief_machine_count', 'number', [], []);
    for (let i = 0; i < count; ++i) {
      const name = module.ccall('relief_machine_name', 'string', ['number'], [i]);
      const description = module.ccall('relief_machine_description', 'string', ['number'], [i]);
      machineSelect.add(new Option(`${name}: ${description}`, String(i)));
    }
  }

  // ?machine=NAME: a model's name as relief-tool --machine takes it.
  function chooseMachine(name) {
    const found = module.ccall('relief_machine_find', 'number', ['string'], [name]);
    if (found >= 0) {
      machineSelect.value = String(found);
      return '';
    }
    const models = Array.from(machineSelect.options).slice(1);
    const suggestion = module.ccall('relief_machine_did_you_mean', 'string', ['number', 'string'], [page, name]);
    return `There is no machine '${name}'${suggestion} (there are ${models.map((option) => option.text.split(':')[0]).join(', ')}): it plays infinitely fast. `;
  }

  // As the command line's trace: the lines, then the report when the run
  // ended in one (state error, the report also in the status line).
  function runTrace() {
    giveFilesToPage();
    relief.lines = [];
    report = '';
    const exitCode = module.ccall('relief_page_trace', 'number', ['number', 'number'], [page, Number(machineSelect.value)]);
    const trace = document.getElementById('trace');
    trace.textContent = relief.lines.map((line) => line + '\n').join('') + report;
    trace.style.display = 'block';
    relief.state = exitCode === 0 ? 'ended' : 'error';
    if (exitCode === 0) say(`Traced ${relief.lines.length} retrace starts.`);
  }

  function wireEvents() {
    stage.addEventListener('click', activate);
    // Then the screen has the focus: keys reach the run, and an embedded page's controls leave the picture.
    playButton.addEventListener('click', () => {
      stage.focus({ preventScroll: true });
      play();
    });
    fullscreenButton.addEventListener('click', toggleFullscreen);
    fileInput.addEventListener('change', () => readChosen(fileInput.files));
    document.addEventListener('keydown', (event) => {
      if (isFullscreenKey(event)) {
        event.preventDefault();
        toggleFullscreen();
      } else if (relief.state === 'playing' || (relief.state === 'error' && running)) {
        if (event.key.length === 1 || ['Enter', 'Escape', ' '].includes(event.key)) pressKey();
      } else if ([stage, document.body].includes(document.activeElement) && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();
        play();
      }
    });
    document.addEventListener('visibilitychange', () => {
      if (!module) return;
      module._relief_page_pause(page, document.hidden ? 1 : 0);
      wakeRun();
    });
    document.addEventListener('dragover', (event) => {
      event.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dragging');
      readChosen(event.dataTransfer.files);
    });
  }

  // The address's pair in place of the sample; what is wrong with a link that has none.
  async function playLink(sample) {
    let why;
    try {
      files = new Map(Array.from(await pairOfLink(location.hash), ([name, bytes]) => [name, readPart(name, bytes)]));
      giveFilesToPage();
      if (module.ccall('relief_page_logo_picture', 'number', ['number'], [page])) {
        filesLabel = 'the logo of this link';
        return '';
      }
      why = 'it holds no picture the intro loads';
    } catch (error) {
      why = error.message;
    }
    files = new Map(Array.from(sample, ([name, bytes]) => [name, readPart(name, bytes)]));
    return `This link's logo cannot be played: ${why}. The sample logo plays instead. `;
  }

  async function start() {
    clearCanvas();
    wireEvents();
    const [loaded, sample] = await Promise.all([loadModule(), loadSample()]);
    module = loaded;
    for (const [name, bytes] of sample) files.set(name, readPart(name, bytes));
    page = module.ccall('relief_page_new', 'number', [], []);
    readReportFacts();
    fillMachines();
    const linkWarning = location.hash.startsWith('#logo=') ? await playLink(sample) : '';
    const machineWarning = linkWarning + (params.has('machine') ? chooseMachine(params.get('machine')) : '');
    giveFilesToPage();
    showIcon();
    explain(machineWarning);
    if (params.has('trace')) {
      runTrace();
      return;
    }
    playButton.disabled = false;
    if (!framed) stage.focus({ preventScroll: true });
    if (params.has('autoplay')) {
      play();
      return;
    }
    drawInvitation();
    say(kiosk ? 'Click the screen or press Play.'
              : 'Click the screen or press Play. Drop a picture on the page to make your own logo of it (or a logo.bin and logo.pal).');
  }

  start().catch((error) => {
    relief.state = 'error';
    // A browser fetches nothing from file://; the one-file page needs no fetch.
    if (location.protocol === 'file:' && !inlineBlock('relief-page.wasm')) {
      say('This page needs a web server: a browser loads no .wasm from a file. Serve its folder (python3 -m http.server), or write the intro as one file with relief-tool web --out intro.html.');
    } else {
      say(`The page could not start: ${error.message}`);
    }
  });
})();
