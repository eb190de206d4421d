// Compares, character by character, what Quillmere's JavaScript lexer makes of
// files with what a standard JavaScript parser (acorn) reads in them. Each
// character that is not whitespace is put in one of three classes: comment,
// string or regular expression (template text included), or code; the
// agreement is the share of characters both sides put in the same class.
//
//   node jslex_agree.mjs ACORN_DIR LIST
//
// LIST has one line per file: "GROUP<TAB>SOURCE<TAB>DUMP", where DUMP is the
// lexdump output for SOURCE (LINE:COL-LINE:COL KEY, columns in characters).
// Prints per group the files, the characters compared, the agreement, and the
// files the parser could not read (left out).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [acornDir, listFile] = process.argv.slice(2);
const acorn = createRequire(path.join(acornDir, 'x.js'))('acorn');

const CODE = 0, COMMENT = 1, STRING = 2;

// The parser's classes per UTF-16 index.
function parserClasses(src) {
  const cls = new Uint8Array(src.length);
  const mark = (from, to, c) => cls.fill(c, from, to);
  const options = {
    ecmaVersion: 'latest', allowHashBang: true, allowReturnOutsideFunction: true,
    allowAwaitOutsideFunction: true, allowImportExportEverywhere: true,
    onComment: (block, text, start, end) => mark(start, end, COMMENT),
    onToken: (t) => {
      const label = t.type.label;
      if (label === 'string' || label === 'regexp' || label === 'template' || label === '`' ||
          label === 'invalidTemplate')
        mark(t.start, t.end, STRING);
    },
  };
  for (const sourceType of ['script', 'module']) {
    cls.fill(CODE);
    try {
      acorn.parse(src, { ...options, sourceType });
      return cls;
    } catch (e) {
      // tried again as a module
    }
  }
  return null;
}

// The lexer's classes per UTF-16 index, from its regions (columns in code points).
function lexerClasses(src, dump) {
  // UTF-16 index of each (line, code point column).
  const lineStarts = [0];
  for (let i = 0; i < src.length; ++i)
    if (src[i] === '\n') lineStarts.push(i + 1);
  const index = (line, col) => {
    let i = lineStarts[line] ?? src.length;
    for (let n = 0; n < col && i < src.length; ++n)
      i += src.codePointAt(i) > 0xffff ? 2 : 1;
    return i;
  };
  const cls = new Uint8Array(src.length);
  for (const row of dump.split('\n')) {
    const m = /^(\d+):(\d+)-(\d+):(\d+) (.*)$/.exec(row);
    if (!m) continue;
    const key = m[5];
    const c = /Comment/.test(key) ? COMMENT : key === 'JS:JS String' ? STRING : CODE;
    if (c !== CODE) cls.fill(c, index(+m[1], +m[2]), index(+m[3], +m[4]));
  }
  return cls;
}

const groups = new Map();
for (const row of fs.readFileSync(listFile, 'utf8').split('\n')) {
  if (!row) continue;
  const [group, source, dumpFile] = row.split('\t');
  const g = groups.get(group) ?? { files: 0, chars: 0, same: 0, skipped: 0, worst: [] };
  groups.set(group, g);
  const src = fs.readFileSync(source, 'utf8');
  const want = parserClasses(src);
  if (!want) { ++g.skipped; continue; }
  const got = lexerClasses(src, fs.readFileSync(dumpFile, 'utf8'));
  let chars = 0, same = 0;
  const differ = [];
  for (let i = 0; i < src.length; ++i) {
    if (/\s/.test(src[i])) continue;
    ++chars;
    if (want[i] === got[i]) ++same;
    else if (differ.length < 200) differ.push(i);
  }
  // SHOW=1: the text around each run of differing characters (parser's class, then the lexer's).
  if (process.env.SHOW)
    for (let k = 0; k < differ.length; ++k)
      if (k === 0 || differ[k] !== differ[k - 1] + 1)
        console.log(`${source}@${differ[k]} parser ${want[differ[k]]} lexer ${got[differ[k]]}: ` +
                    JSON.stringify(src.slice(Math.max(0, differ[k] - 30), differ[k] + 30)));
  ++g.files; g.chars += chars; g.same += same;
  g.worst.push([chars - same, source]);
}
for (const [group, g] of groups) {
  console.log(`${group}: ${g.files} files, ${g.chars} characters, agreement ${(g.same / Math.max(1, g.chars)).toFixed(4)}` +
              (g.skipped ? ` (${g.skipped} files the parser could not read left out)` : ''));
  if (process.env.WORST)
    for (const [n, f] of g.worst.sort((a, b) => b[0] - a[0]).slice(0, +process.env.WORST))
      console.log(`  ${n} differ: ${f}`);
}
