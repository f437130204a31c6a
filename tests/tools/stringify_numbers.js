// Reads doubles as 16-hex-digit bit patterns, one a line, and prints
// JSON.stringify of each, one a line: the reference for the number writer.
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const view = new DataView(new ArrayBuffer(8));
const out = lines.map((hex) => {
  view.setBigUint64(0, BigInt('0x' + hex));
  return JSON.stringify(view.getFloat64(0));
});
process.stdout.write(out.join('\n') + '\n');
