// What a real-time run of the page costs the machine, side by side with a
// bare canvas page (canvas_reference.html) that shows the same 412 pictures
// at 70.09 Hz, in one browser: `make web`, then
//   node bench/web/page_cpu.js [chromium|firefox] [ROUNDS] [SITE]
// (puppeteer-core from tests/web). Each round plays the reference and then
// the page; the CPU time is utime + stime from /proc of every process of the
// browser, from the click to the end of the run, and of its busiest process
// alone (the page's renderer or content process). Prints the medians, their
// ratio, and the page's retrace-start lateness (p50, p99, max).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ROOT = path.resolve(__dirname, '..', '..');
const { serve, launch, SITE } = require(path.join(ROOT, 'tests', 'web', 'support'));

const TICKS_PER_SECOND = 100;  // USER_HZ: /proc's unit of CPU time on Linux

// CPU seconds of `pid` and every process below it, by pid.
function processTree(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      const seconds = (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), seconds });
    } catch {
      // gone meanwhile
    }
  }
  const seconds = new Map();
  const own = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const ownFields = own.slice(own.lastIndexOf(')') + 2).split(' ');
  seconds.set(pid, (Number(ownFields[11]) + Number(ownFields[12])) / TICKS_PER_SECOND);
  const queue = [pid];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()) || []) {
      seconds.set(child.pid, child.seconds);
      queue.push(child.pid);
    }
  }
  return seconds;
}

function cpuBetween(before, after) {
  let total = 0, busiest = 0;
  for (const [pid, seconds] of after) {
    const used = seconds - (before.get(pid) || 0);
    total += used;
    busiest = Math.max(busiest, used);
  }
  return { total, busiest };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

async function measure(browser, pid, url, start, done) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.readyState === 'complete');
  await page.evaluate(start.ready);
  await new Promise((resolve) => setTimeout(resolve, 500));  // let the load's work settle
  const before = processTree(pid);
  await page.evaluate(start.go);
  await page.waitForFunction(done, { timeout: 60000, polling: 200 });
  const cpu = cpuBetween(before, processTree(pid));
  const lateness = await page.evaluate(() => (window.relief || window.reference).lateness);
  await page.close();
  return { ...cpu, lateness };
}

(async () => {
  const name = process.argv[2] || 'chromium';
  const rounds = Number(process.argv[3] || 5);
  const site = path.resolve(process.argv[4] || SITE);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'relief-cpu-'));
  for (const file of fs.readdirSync(site)) {
    if (fs.statSync(path.join(site, file)).isFile()) fs.copyFileSync(path.join(site, file), path.join(folder, file));
  }
  fs.copyFileSync(path.join(__dirname, 'canvas_reference.html'), path.join(folder, 'reference.html'));
  const server = await serve(folder);
  const browser = await launch(name);
  const pid = browser.process().pid;
  const results = { reference: [], page: [] };
  try {
    for (let round = 0; round < rounds; ++round) {
      results.reference.push(await measure(browser, pid, `${server.url}reference.html`,
        { ready: () => {}, go: () => window.play() }, () => window.reference.state === 'ended'));
      results.page.push(await measure(browser, pid, `${server.url}index.html`,
        { ready: () => new Promise((resolve) => { const look = () => (document.getElementById('play').disabled ? setTimeout(look, 50) : resolve()); look(); }),
          go: () => document.getElementById('play').click() },
        () => window.relief.state !== 'playing'));
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  const show = (runs) => `browser ${median(runs.map((run) => run.total)).toFixed(2)} s, busiest process ` +
    `${median(runs.map((run) => run.busiest)).toFixed(2)} s`;
  console.log(`${name}, ${rounds} rounds, medians of CPU time from the click to the end:`);
  console.log(`  bare canvas: ${show(results.reference)}`);
  console.log(`  the page:    ${show(results.page)}`);
  const ratio = (key) => (median(results.page.map((run) => run[key])) / median(results.reference.map((run) => run[key]))).toFixed(2);
  console.log(`  ratio page / bare canvas: browser ${ratio('total')}, busiest process ${ratio('busiest')}`);
  const late = results.page.flatMap((run) => run.lateness);
  const bare = results.reference.flatMap((run) => run.lateness);
  console.log(`  retrace-start lateness of the page: p50 ${percentile(late, 0.5).toFixed(3)} ms, ` +
              `p99 ${percentile(late, 0.99).toFixed(3)} ms, max ${Math.max(...late).toFixed(3)} ms (${late.length} starts)`);
  console.log(`  lateness of the bare canvas's timers: p50 ${percentile(bare, 0.5).toFixed(3)} ms, ` +
              `p99 ${percentile(bare, 0.99).toFixed(3)} ms`);
})();
