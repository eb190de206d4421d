// Asks the style-sheet packages what tools/data/gen_css_tables.py writes into the tables, and
// prints it as one JSON object:
//   properties: CSS property name -> the keywords its value syntax (mdn-data) allows, in the
//               order the syntax gives them, read with css-tree's definition-syntax parser;
//   wideKeywords: the keywords every property takes (css-tree's list);
//   less: the functions of less's function registry and the at-rules its parser reads itself;
//   sass: the functions of each built-in module, the legacy global names the compiler answers
//         to, and the at-rules its stylesheet parser reads itself.
//
//   node css_sources_dump.js <unpacked>/usr/share/nodejs <sass install>/node_modules
'use strict';
const fs = require('fs');
const path = require('path');

const [nodejsDir, sassModules] = process.argv.slice(2).map((p) => path.resolve(p));
if (process.argv.length !== 4) {
    console.error('usage: node css_sources_dump.js <nodejs folder> <sass node_modules>');
    process.exit(2);
}
const fromDebian = (p) => require(path.join(nodejsDir, p));
const syntax = fromDebian('css-tree/cjs/definition-syntax/index.cjs');
const { cssWideKeywords } = fromDebian('css-tree/cjs/lexer/generic-const.cjs');
const properties = fromDebian('mdn-data/css/properties.json');
const syntaxes = fromDebian('mdn-data/css/syntaxes.json');

// A syntax's keywords: the Keyword nodes, with <type> and <'property'> references followed
// through mdn-data (each once per property, so a recursive grammar ends). The arguments of a
// function (rgb( ... ), repeat( ... )) are not values of the property and are skipped, as are
// function types (<rgb()>) and the deprecated system colours.
const MAX_DEPTH = 8;
function keywordsOf(text) {
    const out = [];
    const seen = new Set();
    const expanded = new Set();
    function add(name) {
        if (!seen.has(name)) {
            seen.add(name);
            out.push(name);
        }
    }
    function follow(kind, name, depth) {
        const key = kind + ':' + name;
        if (expanded.has(key) || depth > MAX_DEPTH)
            return;
        expanded.add(key);
        const entry = kind === 'type' ? syntaxes[name] : properties[name];
        if (entry && entry.syntax)
            walk(syntax.parse(entry.syntax), depth + 1);
    }
    function walk(node, depth) {
        switch (node.type) {
        case 'Keyword':
            add(node.name);
            break;
        case 'Multiplier':
            walk(node.term, depth);
            break;
        case 'Group': {
            let open = 0;
            for (const term of node.terms) {
                if (term.type === 'Function' || (term.type === 'Token' && term.value === '(')) {
                    open++;
                } else if (term.type === 'Token' && term.value === ')') {
                    open = Math.max(0, open - 1);
                } else if (open === 0) {
                    walk(term, depth);
                }
            }
            break;
        }
        case 'Type':
            if (!node.name.endsWith('()') && !node.name.startsWith('deprecated-'))
                follow('type', node.name, depth);
            break;
        case 'Property':
            follow('property', node.name, depth);
            break;
        default:
            break;
        }
    }
    walk(syntax.parse(text), 0);
    return out;
}

const cssProperties = {};
for (const [name, entry] of Object.entries(properties)) {
    if (!entry.syntax)
        continue;
    cssProperties[name] = { status: entry.status, keywords: keywordsOf(entry.syntax) };
}

// LESS: the registry the evaluator calls functions through, and the at-rules the parser has a
// rule of its own for (besides those of CSS it passes through).
const less = fromDebian('less');
const lessFunctions = Object.keys(less.functions.functionRegistry.getLocalFunctions());
const lessParser = fs.readFileSync(path.join(nodejsDir, 'less/lib/less/parser/parser.js'), 'utf8');
// "$re(/^@import?\s+/)" is how the parser reads a directive it has a rule of its own for.
const lessAtRules = [...lessParser.matchAll(/\$re\(\/\^@([a-z]+)\?\\s\+\/\)/g)].map((m) => m[1]);
const mediaRule = lessParser.match(/media: function \(\) \{[^]*?\$str\('@(media)'\)/);
if (mediaRule)
    lessAtRules.push(mediaRule[1]);

// Sass: the compiler itself, asked through its own language.
const sass = require(path.join(sassModules, 'sass'));
const modules = ['math', 'color', 'list', 'map', 'selector', 'string', 'meta'];
function debugLines(source) {
    const lines = [];
    sass.compileString(source, { logger: { debug: (msg) => lines.push(msg), warn: () => {} } });
    return lines;
}
let probe = '@use "sass:meta";\n@use "sass:map";\n';
for (const m of modules)
    probe += `@use "sass:${m}" as mod-${m};\n`;
for (const m of modules)
    probe += `@debug meta.inspect(map.keys(meta.module-functions("mod-${m}")));\n`;
const sassModules_ = {};
debugLines(probe).forEach((line, i) => {
    sassModules_[modules[i]] = line.split(',').map((s) => s.trim().replace(/^"|"$/g, '')).filter(Boolean);
});
// A module function's global name, where one is left from before the module system, is its
// own name, the module's name before or after it, or for strings "str-" before it; the
// compiler says which of these it knows, with no module loaded under that name.
const candidates = [];
for (const m of modules) {
    const prefix = m === 'string' ? ['str', m] : [m];
    for (const f of sassModules_[m]) {
        for (const c of [f, ...prefix.map((p) => p + '-' + f), f + '-' + m])
            candidates.push([m, f, c]);
    }
}
// Global functions the modules do not hold (rgb(), hsl(), ...) carry CSS's own function names.
for (const name of Object.keys(syntaxes)) {
    if (name.endsWith('()'))
        candidates.push(['', '', name.slice(0, -2)]);
}
let check = '@use "sass:meta";\n';
for (const [, , c] of candidates)
    check += `@debug meta.function-exists("${c}");\n`;
const answers = debugLines(check);
const sassGlobals = [];
candidates.forEach(([m, f, c], i) => {
    if (answers[i] === 'true' && !sassGlobals.some((g) => g.name === c))
        sassGlobals.push({ name: c, module: m, function: f });
});
const sassSource = fs.readFileSync(path.join(sassModules, 'sass', 'sass.dart.js'), 'utf8');
// The stylesheet parser's at-rule method switches over the names it reads itself (the plain-CSS
// parser has a method of the same name that only refuses Sass's rules).
const sassAtRules = [];
for (const part of sassSource.split('atRule$2$root(child, root) {').slice(1)) {
    const body = part.slice(0, part.indexOf('\n    }'));
    const names = [...body.matchAll(/case "([^"]+)":/g)].map((m) => m[1]);
    if (names.includes('use')) {
        sassAtRules.push(...names);
        break;
    }
}

process.stdout.write(JSON.stringify({
    cssTree: fromDebian('css-tree/package.json').version,
    properties: cssProperties,
    wideKeywords: cssWideKeywords,
    less: { functions: lessFunctions, atRules: lessAtRules },
    sass: {
        version: require(path.join(sassModules, 'sass', 'package.json')).version,
        modules: sassModules_, globals: sassGlobals, atRules: sassAtRules,
    },
}));
