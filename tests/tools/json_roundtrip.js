// Reads documents separated by NUL bytes and prints, as one JSON array, what
// JavaScript makes of each: [JSON.stringify(JSON.parse(doc)),
// JSON.stringify(JSON.parse(doc), null, 2)], or null when JSON.parse refuses it.
const fs = require('fs');
const text = fs.readFileSync(process.argv[2], 'utf8');
const out = text.split('\0').map((doc) => {
  try {
    const v = JSON.parse(doc);
    return [JSON.stringify(v), JSON.stringify(v, null, 2)];
  } catch (e) {
    return null;
  }
});
process.stdout.write(JSON.stringify(out));
