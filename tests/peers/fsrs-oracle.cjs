'use strict';
// Runs review histories through ts-fsrs, the reference FSRS scheduler, so the tests can compare our
// scheduler with it step by step.
//
// stdin: {"histories": [{"parameters": {"w": [...], "request_retention": r, "maximum_interval": d},
//          "card": card, "reviews": [{"rating": 1-4, "from": "due"|"last", "offset": ms}]}],
//         "numbers": ["<hex bits of a double>", ...]}
// A card is {"due", "last_review" (ms since the epoch), "stability", "difficulty", "elapsed_days",
// "scheduled_days", "reps", "lapses", "state"}. Each review happens at the chosen base (the card's due
// date or the previous review) plus the offset, never before the previous review; the history goes on
// with the card of the given rating.
// stdout: {"histories": [[step, ...], ...], "fixed": ["<hex bits>", ...]} where a step lists the four
// outcomes (again, hard, good, easy) as {"card": card, "log": log} and "fixed" holds
// +number.toFixed(8) of each number.
const fs = require('fs');
const { Rating } = require('ts-fsrs');
const common = require('./fsrs-common.cjs');

const input = JSON.parse(fs.readFileSync(0, 'utf8'));

function cardOut(card) {
  return {
    due: card.due.getTime(),
    last_review: card.last_review.getTime(),
    stability: card.stability,
    difficulty: card.difficulty,
    elapsed_days: card.elapsed_days,
    scheduled_days: card.scheduled_days,
    reps: card.reps,
    lapses: card.lapses,
    state: card.state,
  };
}

function logOut(log) {
  return {
    rating: log.rating,
    state: log.state,
    elapsed_days: log.elapsed_days,
    scheduled_days: log.scheduled_days,
    review: log.review.getTime(),
  };
}

function runHistory(history) {
  const scheduler = common.scheduler(history.parameters);
  let card = common.card(history.card);
  let last = history.card.last_review;
  const steps = [];
  for (const review of history.reviews) {
    const base = review.from === 'due' ? card.due.getTime() : last;
    const at = Math.max(base + review.offset, last);
    const result = scheduler.repeat(card, new Date(at));
    const grades = [Rating.Again, Rating.Hard, Rating.Good, Rating.Easy];
    steps.push(grades.map((g) => ({ card: cardOut(result[g].card), log: logOut(result[g].log) })));
    card = result[review.rating].card;
    last = at;
  }
  return steps;
}

function bits(hex) {
  const view = new DataView(new ArrayBuffer(8));
  view.setBigUint64(0, BigInt('0x' + hex));
  return view.getFloat64(0);
}

function hex(number) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, number);
  return view.getBigUint64(0).toString(16).padStart(16, '0');
}

process.stdout.write(
  JSON.stringify({
    histories: (input.histories || []).map(runHistory),
    fixed: (input.numbers || []).map((h) => hex(+bits(h).toFixed(8))),
  }),
);
