'use strict';
// What the ts-fsrs peers share: the scheduler built from our parameters, cards from our JSON.
const { FSRS } = require('ts-fsrs');

// {"w", "request_retention", "maximum_interval"}; fuzz is always off.
function scheduler(p) {
  return new FSRS({
    w: p.w,
    request_retention: p.request_retention,
    maximum_interval: p.maximum_interval,
    enable_fuzz: false,
  });
}

// Dates travel as milliseconds since the epoch.
function card(json) {
  return { ...json, due: new Date(json.due), last_review: new Date(json.last_review) };
}

module.exports = { scheduler, card };
