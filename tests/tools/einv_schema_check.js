// Validates e-invoice documents against the e-invoice JSON schema with Ajv
// (installed into web/ by npm ci). Usage: node einv_schema_check.js SCHEMA DOCS
// where DOCS holds a JSON array of upload files (each a list of documents).
// Prints "valid N" when every document passes; otherwise one line per failing
// document with its file index and Ajv's errors, and exits with 1.
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const webRequire = createRequire(path.join(__dirname, '..', '..', 'web', 'package.json'));
const Ajv = webRequire('ajv');

const schema = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const files = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
// allErrors: a failure lists every rule broken, so one run names every fault.
// unicodeRegExp off: the schema's free-text pattern ^([^\\"])*$ escapes a quote,
// which JavaScript allows only in patterns without the u flag.
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
const validate = ajv.compile(schema);

let valid = 0;
const failures = [];
files.forEach((file, i) => {
  if (!Array.isArray(file) || file.length === 0) {
    failures.push(`${i}: the upload file is not a list of documents`);
    return;
  }
  for (const doc of file) {
    if (validate(doc)) valid += 1;
    else failures.push(`${i}: ${ajv.errorsText(validate.errors, { separator: '; ' })}`);
  }
});
if (failures.length) {
  process.stdout.write(failures.join('\n') + '\n');
  process.exit(1);
}
process.stdout.write(`valid ${valid}\n`);
