// Prints the CommonMark reference examples as one JSON array.
process.stdout.write(JSON.stringify(require('commonmark-spec').tests));
