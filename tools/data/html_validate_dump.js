// Prints, as JSON, what tools/data/gen_html_elements.py takes from html-validate's element
// metadata (the "html5" element set of its dist/cjs/html5.js): per element its content
// categories (a category that depends on the element's attributes counts as one it can have),
// the names and categories its content may hold, whether it is transparent, void or
// deprecated, and its attributes with their fixed values. Patterns, functions and the
// descriptions of free-form values are left out: only plain words can be offered as values.
//
//     node tools/data/html_validate_dump.js <unpacked html-validate package folder>
'use strict';
const path = require('path');

const dir = process.argv[2];
if (!dir) {
  process.stderr.write('usage: node html_validate_dump.js <html-validate package folder>\n');
  process.exit(2);
}
const pkg = require(path.resolve(dir, 'package.json'));
const html5 = require(path.resolve(dir, 'dist', 'cjs', 'html5.js'));

const CATEGORIES = ['metadata', 'flow', 'sectioning', 'heading', 'phrasing', 'embedded', 'interactive',
                    'labelable', 'formAssociated', 'scriptSupporting'];

function words(list) {
  if (!Array.isArray(list))
    return [];
  return list.filter((v) => typeof v === 'string');
}

const elements = {};
for (const [name, meta] of Object.entries(html5)) {
  const out = {categories: [], attributes: {}};
  for (const c of CATEGORIES)
    if (meta[c] === true || typeof meta[c] === 'function')
      out.categories.push(c);
  if (Array.isArray(meta.permittedContent))
    out.permittedContent = words(meta.permittedContent);
  else if (meta.permittedContent !== undefined)
    out.permittedContent = null;  // decided per document by a function: nothing fixed to offer
  if (meta.transparent !== undefined && meta.transparent !== false)
    out.transparent = Array.isArray(meta.transparent) ? words(meta.transparent) : true;
  out.void = Boolean(meta.void);
  out.deprecated = Boolean(meta.deprecated);
  for (const [attr, def] of Object.entries(meta.attributes || {})) {
    out.attributes[attr] = {
      deprecated: Boolean(def && def.deprecated),
      boolean: Boolean(def && def.boolean),
      enum: words(def && def.enum),
    };
  }
  elements[name] = out;
}
process.stdout.write(JSON.stringify({version: pkg.version, elements}));
