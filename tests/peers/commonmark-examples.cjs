// Prints the CommonMark specification's examples as one JSON array.
process.stdout.write(JSON.stringify(require('commonmark-spec').tests));
