'use strict';
// Times ts-fsrs scheduling calls for bench/fsrs_bench.
//
// stdin: {"parameters": {"w", "request_retention", "maximum_interval"}, "cases": [{"card": card, "now": ms}],
//         "calls": n, "rounds": r} with cards as in fsrs-oracle.cjs.
// stdout: {"nanoseconds": [per round], "checksum": scheduled days of good and easy summed over one round}
// Each round makes `calls` calls, cycling through the cases; a first untimed round warms the JIT up.
const fs = require('fs');
const { Rating } = require('ts-fsrs');
const common = require('./fsrs-common.cjs');

const input = JSON.parse(fs.readFileSync(0, 'utf8'));
const scheduler = common.scheduler(input.parameters);
const cases = input.cases.map((c) => ({ card: common.card(c.card), now: new Date(c.now) }));

function round() {
  let checksum = 0;
  const n = cases.length;
  for (let i = 0; i < input.calls; ++i) {
    const c = cases[i % n];
    const result = scheduler.repeat(c.card, c.now);
    checksum += result[Rating.Good].card.scheduled_days + result[Rating.Easy].card.scheduled_days;
  }
  return checksum;
}

let checksum = round();
const nanoseconds = [];
for (let r = 0; r < input.rounds; ++r) {
  const start = process.hrtime.bigint();
  checksum = round();
  nanoseconds.push(Number(process.hrtime.bigint() - start));
}
process.stdout.write(JSON.stringify({ nanoseconds, checksum }));
