// The page around the intro: loads the sample pair (or the visitor's own),
// plays on a click, shows each retrace start's picture as the run draws it.
// Test hooks: ?trace writes the virtual-time trace into <pre id="trace">;
// ?capture=N keeps the canvas of retrace N in relief.captured; window.relief
// holds {state, lines} during a real-time run, and for measuring, how late
// each retrace start came (lateness) and was on the canvas (drawn), in ms.
'use strict';

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const playButton = document.getElementById('play');
  const fullscreenButton = document.getElementById('fullscreen');
  const fileInput = document.getElementById('files');
  const machineSelect = document.getElementById('machine');
  const statusLine = document.getElementById('status');

  // state: idle, playing, ended or error; lines: "<n> <screen crc> <dac crc>" per retrace start.
  const relief = { state: 'idle', lines: [], lateness: [], drawn: [], clickedAt: null, firstFrameMs: null, captured: null };
  window.relief = relief;
  const captureAt = params.has('capture') ? Number(params.get('capture')) : null;

  let files = new Map();  // "logo.bin" / "logo.pal" -> Uint8Array
  let filesLabel = 'the logo';
  let module = null;
  let page = 0;
  let report = '';  // what the run printed
  let running = null;  // the promise of the run in progress
  let starting = false;  // a run is being started: a second start waits for nothing and is dropped
  // While a run sleeps, the page calls the module's functions directly: this
  // emscripten's ccall would take a call made then for the run's own end.

  const pending = new Set();  // pictures waiting for their moment
  const hex = (value) => value.toString(16).padStart(8, '0');

  function drawPicture(rgba, retrace, dueMs) {
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), WIDTH, HEIGHT), 0, 0);
    const now = performance.now();
    if (dueMs >= 0) relief.drawn.push(now - dueMs);
    if (relief.firstFrameMs === null && relief.clickedAt !== null) relief.firstFrameMs = now - relief.clickedAt;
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
      const copy = rgba.slice();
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
    },
  };

  function giveFilesToPage() {
    for (const name of ['logo.bin', 'logo.pal']) {
      const bytes = files.get(name);
      if (!bytes) {
        module.ccall('relief_page_remove_file', null, ['number', 'string'], [page, name]);
        continue;
      }
      const where = module.ccall('relief_page_file', 'number', ['number', 'string', 'number'], [page, name, bytes.length]);
      if (!where) throw new Error(`${name} is larger than the page can hold`);
      module.HEAPU8.set(bytes, where);
    }
  }

  // The page's memory is fixed: of a file of any size it takes only the
  // bytes the intro reads (a palette's 768, a picture's header and data),
  // which the run cannot tell from the whole file.
  function readPart(name, bytes) {
    const head = bytes.subarray(0, 7);
    const kept = module.ccall('relief_page_bytes_read', 'number', ['string', 'array', 'number', 'number'],
      [name, head, head.length, bytes.length]);
    return bytes.slice(0, kept);
  }

  async function readFilePart(name, file) {
    const head = new Uint8Array(await file.slice(0, 7).arrayBuffer());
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
    if (relief.state === 'playing') {
      relief.state = exitCode === 0 ? 'ended' : 'error';
      if (exitCode === 0) say(`Played ${filesLabel}. Click or press Enter to play again.`);
    }
    if (relief.state === 'error') clearCanvas();
  }

  // The page itself failed (not the intro, whose errors are its report).
  function showFailure(error) {
    relief.state = 'error';
    dropPending();
    clearCanvas();
    say(`The page could not play ${filesLabel}: ${error.message}`);
  }

  // Stops the run in progress and starts a new one; returns {run: its promise}
  // (a promise returned bare would be waited for).
  async function startRun() {
    relief.clickedAt = performance.now();
    await stopRun();
    giveFilesToPage();
    relief.state = 'playing';
    relief.lines = [];
    relief.lateness = [];
    relief.drawn = [];
    relief.firstFrameMs = null;
    relief.captured = null;
    report = '';
    playButton.textContent = 'Replay';
    say(`Playing ${filesLabel}.`);
    const machine = Number(machineSelect.value);
    const run = module.ccall('relief_page_play', 'number', ['number', 'number'], [page, machine], { async: true });
    running = run;
    return { run };
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  // A click or key on the screen plays, or ends the report's key wait.
  function activate() {
    if (relief.state === 'playing' || (relief.state === 'error' && running)) {
      pressKey();
    } else {
      play();
    }
  }

  function isFullscreenKey(event) {
    return event.key === 'F11' || (event.key === 'Enter' && event.altKey);
  }

  async function readChosen(fileList) {
    if (!module) {
      say('The page is still loading: choose your files again in a moment.');
      return;
    }
    const chosen = new Map();
    for (const file of fileList) {
      const name = file.name.toLowerCase();
      if (name.endsWith('.bin')) chosen.set('logo.bin', await readFilePart('logo.bin', file));
      else if (name.endsWith('.pal')) chosen.set('logo.pal', await readFilePart('logo.pal', file));
    }
    if (!chosen.has('logo.bin')) {
      say('Choose a logo.bin (and its logo.pal): relief-tool convert makes them from a picture.');
      return;
    }
    files = chosen;
    filesLabel = chosen.has('logo.pal') ? 'your logo' : 'your logo, without a palette';
    play();
  }

  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  }

  async function loadSample() {
    const sample = new Map();
    for (const name of ['logo.bin', 'logo.pal']) {
      const bytes = await fetchBytes(name);
      if (bytes) sample.set(name, bytes);
    }
    return sample;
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

  // As the command line's trace: the lines, then the report when the run
  // ended in one (state error, the report also in the status line).
  function runTrace() {
    giveFilesToPage();
    relief.lines = [];
    report = '';
    const exitCode = module.ccall('relief_page_trace', 'number', ['number', 'number'], [page, -1]);
    const trace = document.getElementById('trace');
    trace.textContent = relief.lines.map((line) => line + '\n').join('') + report;
    trace.style.display = 'block';
    relief.state = exitCode === 0 ? 'ended' : 'error';
    if (exitCode === 0) say(`Traced ${relief.lines.length} retrace starts.`);
  }

  function wireEvents() {
    stage.addEventListener('click', activate);
    playButton.addEventListener('click', play);
    fullscreenButton.addEventListener('click', toggleFullscreen);
    fileInput.addEventListener('change', () => readChosen(fileInput.files));
    document.addEventListener('keydown', (event) => {
      if (isFullscreenKey(event)) {
        event.preventDefault();
        toggleFullscreen();
      } else if (relief.state === 'playing' || (relief.state === 'error' && running)) {
        if (event.key.length === 1 || ['Enter', 'Escape', ' '].includes(event.key)) pressKey();
      } else if (document.activeElement === stage && (event.key === 'Enter' || event.key === ' ')) {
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

  async function start() {
    clearCanvas();
    wireEvents();
    const [loaded, sample] = await Promise.all([createReliefModule(handlers), loadSample()]);
    module = loaded;
    for (const [name, bytes] of sample) files.set(name, readPart(name, bytes));
    page = module.ccall('relief_page_new', 'number', [], []);
    fillMachines();
    if (params.has('trace')) {
      runTrace();
      return;
    }
    playButton.disabled = false;
    drawInvitation();
    say('Click the screen or press Play. Drop your own logo.bin and logo.pal on the page to play them.');
  }

  start().catch((error) => {
    relief.state = 'error';
    say(`The page could not start: ${error.message}`);
  });
})();
