// The maker's worker: one picture through relief-tool convert's own steps
// (relief-maker.wasm) and the pair back: a PNG's file, decoded here as the
// tool decodes it, or the pixels the browser decoded (JPEG and the rest).
// The page ends the worker after each picture: its memory goes with it.
'use strict';

importScripts('relief-maker.js');

function reportOf(module, job) {
  return module.UTF8ToString(module._relief_maker_report(job)).split('\n').filter(Boolean).map((line) => line.split('\t'));
}

function jobFor(module, data) {
  if (data.png) {
    const buffer = module._relief_maker_buffer(data.png.length);
    module.HEAPU8.set(data.png, buffer);
    const job = module._relief_maker_from_png(buffer, data.png.length);
    module._relief_maker_free_buffer(buffer);
    return job;
  }
  const job = module._relief_maker_new(data.width, data.height);
  if (!job) throw new Error('the picture is empty');
  module.HEAPU8.set(data.rgba, module._relief_maker_rgba(job));
  // The file's first bytes hold its EXIF orientation, which the browser turned it by.
  if (data.head) {
    const buffer = module._relief_maker_buffer(data.head.length);
    module.HEAPU8.set(data.head, buffer);
    module._relief_maker_marks(job, buffer, data.head.length);
    module._relief_maker_free_buffer(buffer);
  }
  return job;
}

// The one-file page of the pair: the page's own files, packed as relief-tool
// web --out NAME.html packs them (maker_one_file.cpp), in the order of its parts.
// The pair's link, as relief-tool link prints it, comes the same way (parts 4 and 5: logo.bin, logo.pal).
function withOneFileJob(module, parts, take) {
  const job = module._relief_one_file_new();
  try {
    parts.forEach((bytes, part) => bytes && module.HEAPU8.set(bytes, module._relief_one_file_part(job, part, bytes.length)));
    return take(job);
  } finally {
    module._relief_one_file_delete(job);
  }
}

function oneFile(module, parts) {
  return withOneFileJob(module, parts, (job) => {
    if (module._relief_one_file_pack(job)) throw new Error(module.UTF8ToString(module._relief_one_file_error(job)));
    const at = module._relief_one_file_html(job);
    return module.HEAPU8.slice(at, at + module._relief_one_file_size(job));
  });
}

function linkOf(module, bin, pal) {
  return withOneFileJob(module, [null, null, null, null, bin, pal], (job) => module.UTF8ToString(module._relief_one_file_link(job)));
}

// The module, made once: the page starts the worker (a `prepare` message)
// while the browser still decodes the picture.
let made = null;
function moduleOf(wasm) {
  if (!made) {
    made = createMakerModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
        return {};
      },
    });
  }
  return made;
}

self.onmessage = async ({ data }) => {
  const { wasm, choices, format } = data;
  if (data.prepare) {
    // A failure here is reported with the picture's own message.
    moduleOf(wasm).catch(() => {});
    return;
  }
  try {
    const module = await moduleOf(wasm);
    if (data.oneFileParts) {
      const html = oneFile(module, data.oneFileParts);
      self.postMessage({ html }, [html.buffer]);
      return;
    }
    const job = jobFor(module, data);
    // The picture's bytes go back to the page, for the next run.
    const back = data.png ? { png: data.png } : { rgba: data.rgba };
    const width = module._relief_maker_width(job);
    const height = module._relief_maker_height(job);
    if (width === 0) {
      self.postMessage({ report: reportOf(module, job) });
      return;
    }
    const failed = module.ccall('relief_maker_make', 'number',
      ['number', 'string', 'string', 'number', 'string', 'string', 'string'],
      [job, choices.fit, choices.relief, choices.reliefWidth === null ? NaN : choices.reliefWidth,
       choices.ramp || '', choices.background || '', format]);
    const report = reportOf(module, job);
    if (failed) {
      self.postMessage({ report, width, height, ...back }, [(back.png || back.rgba).buffer]);
      return;
    }
    const binAt = module._relief_maker_bin(job);
    const bin = module.HEAPU8.slice(binAt, binAt + module._relief_maker_bin_size(job));
    const palAt = module._relief_maker_pal(job);
    const pal = module.HEAPU8.slice(palAt, palAt + 768);
    const link = linkOf(module, bin, pal);
    self.postMessage({ report, width, height, bin, pal, link, ...back }, [bin.buffer, pal.buffer, (back.png || back.rgba).buffer]);
  } catch (error) {
    self.postMessage({ report: [['error', error.message || String(error)]] });
  }
};
