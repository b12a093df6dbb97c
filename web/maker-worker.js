// The maker's worker: one picture's pixels, as the browser decoded them,
// through relief-tool convert's own steps (relief-maker.wasm), and the pair
// back. The page ends the worker after each picture: its memory goes with it.
'use strict';

importScripts('relief-maker.js');

self.onmessage = async ({ data }) => {
  const { wasm, width, height, rgba, choices, format } = data;
  try {
    const module = await createMakerModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
        return {};
      },
    });
    const job = module._relief_maker_new(width, height);
    if (!job) throw new Error('the picture is empty');
    module.HEAPU8.set(rgba, module._relief_maker_rgba(job));
    const reliefWidth = choices.reliefWidth === null ? NaN : choices.reliefWidth;
    const failed = module.ccall('relief_maker_make', 'number',
      ['number', 'string', 'string', 'number', 'string', 'string', 'string'],
      [job, choices.fit, choices.relief, reliefWidth, choices.ramp || '', choices.background || '', format]);
    const report = module.UTF8ToString(module._relief_maker_report(job)).split('\n').filter(Boolean)
      .map((line) => line.split('\t'));
    if (failed) {
      self.postMessage({ report });
      return;
    }
    const bin = module.HEAPU8.slice(module._relief_maker_bin(job), module._relief_maker_bin(job) + module._relief_maker_bin_size(job));
    const pal = module.HEAPU8.slice(module._relief_maker_pal(job), module._relief_maker_pal(job) + 768);
    module._relief_maker_delete(job);
    self.postMessage({ report, bin, pal }, [bin.buffer, pal.buffer]);
  } catch (error) {
    self.postMessage({ report: [['error', error.message || String(error)]] });
  }
};
