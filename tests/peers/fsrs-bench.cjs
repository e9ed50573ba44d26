'use strict';
// Times ts-fsrs scheduling calls for bench/fsrs_bench, one round at a time, so the bench can
// interleave our rounds with these.
//
// stdin, first line: {"parameters": {"w", "request_retention", "maximum_interval"},
//                     "cases": [{"card": card, "now": ms}], "calls": n} with cards as in fsrs-oracle.cjs.
// After an untimed warm-up round (the JIT's) it writes "ready"; then each further line asks for one
// round and is answered with {"wall": ns, "processor": ns, "checksum": scheduled days of good and easy
// summed over the round}. A round makes `calls` calls, cycling through the cases.
const readline = require('readline');
const { Rating } = require('ts-fsrs');
const common = require('./fsrs-common.cjs');

let scheduler, cases, calls;

function round() {
  let checksum = 0;
  const n = cases.length;
  for (let i = 0; i < calls; ++i) {
    const c = cases[i % n];
    const result = scheduler.repeat(c.card, c.now);
    checksum += result[Rating.Good].card.scheduled_days + result[Rating.Easy].card.scheduled_days;
  }
  return checksum;
}

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  if (!scheduler) {
    const input = JSON.parse(line);
    scheduler = common.scheduler(input.parameters);
    cases = input.cases.map((c) => ({ card: common.card(c.card), now: new Date(c.now) }));
    calls = input.calls;
    round();
    process.stdout.write('ready\n');
    return;
  }
  const processor = process.cpuUsage();
  const start = process.hrtime.bigint();
  const checksum = round();
  const wall = Number(process.hrtime.bigint() - start);
  const used = process.cpuUsage(processor);
  process.stdout.write(JSON.stringify({ wall, processor: (used.user + used.system) * 1000, checksum }) + '\n');
});
