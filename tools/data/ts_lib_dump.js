// Dumps the declarations of TypeScript's own lib .d.ts files as JSON on standard output, for
// tools/data/gen_js_tables.py: every interface (its declarations merged, as TypeScript merges
// them) with its bases and its own members, the global variables, functions and namespaces,
// and the type aliases that name one other type. Types are reduced to one base name each (see typeName); the generator maps
// those to the names the completion tables use.
//     node tools/data/ts_lib_dump.js <typescript package folder>
'use strict';
const path = require('path');

const tsDir = process.argv[2];
if (!tsDir) {
    console.error('usage: node ts_lib_dump.js <typescript package folder>');
    process.exit(2);
}
const ts = require(path.resolve(tsDir));

// ECMAScript up to 2022, and the browser's DOM with its iterable additions.
const LIBS = ['lib.es2022.d.ts', 'lib.dom.d.ts', 'lib.dom.iterable.d.ts'];
const probe = path.join(path.resolve(tsDir), 'lib', '__probe__.ts');
const options = {lib: LIBS, noEmit: true, types: [], target: ts.ScriptTarget.ES2022};
const host = ts.createCompilerHost(options);
const readFile = host.readFile;
host.readFile = (f) => (path.resolve(f) === probe ? '' : readFile(f));
host.fileExists = ((exists) => (f) => path.resolve(f) === probe || exists(f))(host.fileExists);
const program = ts.createProgram([probe], options, host);
const checker = program.getTypeChecker();

function libOf(sf) {
    const base = path.basename(sf.fileName);
    return base.startsWith('lib.dom') ? 'dom' : base.startsWith('lib.es') ? 'es' : 'other';
}

function docOf(node) {
    const sym = node.name ? checker.getSymbolAtLocation(node.name) : undefined;
    if (!sym) return {doc: '', deprecated: false};
    const doc = ts.displayPartsToString(sym.getDocumentationComment(checker));
    const deprecated = ts.getJSDocTags(node).some((t) => t.tagName.text === 'deprecated');
    return {doc, deprecated};
}

function entityText(n) {
    return ts.isIdentifier(n) ? n.text : entityText(n.left) + '.' + n.right.text;
}

// One base name for a type node: keyword types by their keyword ("string"), references by
// their name without type arguments ("NodeListOf"), arrays as "Array", function types as
// "Function"; null and undefined are left out of unions, and a union of several other names
// gives "" unless all of them are the same. A type parameter stands for its constraint.
function typeName(node, typeParams) {
    if (!node) return '';
    switch (node.kind) {
    case ts.SyntaxKind.StringKeyword: return 'string';
    case ts.SyntaxKind.NumberKeyword: return 'number';
    case ts.SyntaxKind.BooleanKeyword: return 'boolean';
    case ts.SyntaxKind.BigIntKeyword: return 'bigint';
    case ts.SyntaxKind.SymbolKeyword: return 'symbol';
    case ts.SyntaxKind.ObjectKeyword: return 'object';
    case ts.SyntaxKind.ArrayType: return 'Array';
    case ts.SyntaxKind.TupleType: return 'Array';
    case ts.SyntaxKind.FunctionType: return 'Function';
    case ts.SyntaxKind.ConstructorType: return 'Function';
    case ts.SyntaxKind.ParenthesizedType: return typeName(node.type, typeParams);
    case ts.SyntaxKind.TypeOperator: return typeName(node.type, typeParams);
    case ts.SyntaxKind.LiteralType:
        if (ts.isStringLiteral(node.literal)) return 'string';
        if (ts.isNumericLiteral(node.literal)) return 'number';
        if (node.literal.kind === ts.SyntaxKind.TrueKeyword || node.literal.kind === ts.SyntaxKind.FalseKeyword)
            return 'boolean';
        return '';
    case ts.SyntaxKind.TemplateLiteralType: return 'string';
    case ts.SyntaxKind.IndexedAccessType: {
        // HTMLElementTagNameMap[K] and its kin: an element of the map.
        const obj = typeName(node.objectType, typeParams);
        return /ElementTagNameMap$/.test(obj) ? 'Element' : '';
    }
    case ts.SyntaxKind.TypeReference: {
        const name = entityText(node.typeName);
        const tp = typeParams.get(name);
        if (tp) return typeName(tp.constraint || tp.default, new Map());
        return name;
    }
    case ts.SyntaxKind.UnionType:
    case ts.SyntaxKind.IntersectionType: {
        const names = node.types
            .filter((t) => !(t.kind === ts.SyntaxKind.LiteralType && t.literal.kind === ts.SyntaxKind.NullKeyword))
            .filter((t) => t.kind !== ts.SyntaxKind.UndefinedKeyword)
            .map((t) => typeName(t, typeParams));
        if (node.kind === ts.SyntaxKind.IntersectionType) return names[0] || '';
        return names.length && names.every((n) => n === names[0]) ? names[0] : '';
    }
    default: return '';
    }
}

function typeParamsOf(...nodes) {
    const map = new Map();
    for (const n of nodes) for (const tp of (n && n.typeParameters) || []) map.set(tp.name.text, tp);
    return map;
}

// The declaration's own text on one line, without its doc comment and final semicolon.
function signatureText(node) {
    const sf = node.getSourceFile();
    return sf.text.slice(node.getStart(sf), node.end).replace(/\s+/g, ' ').replace(/;$/, '').trim();
}

function memberName(m) {
    if (!m.name) return null;
    if (ts.isIdentifier(m.name) || ts.isPrivateIdentifier(m.name)) return m.name.text;
    if (ts.isStringLiteral(m.name)) return /^[A-Za-z_$][\w$]*$/.test(m.name.text) ? m.name.text : null;
    return null;
}

const interfaces = {};
const vars = [];
const functions = [];
const namespaces = [];
const aliases = {};
const seenGlobals = new Set();

for (const sf of program.getSourceFiles()) {
    const lib = libOf(sf);
    if (lib === 'other') continue;
    for (const st of sf.statements) {
        if (ts.isInterfaceDeclaration(st)) {
            const name = st.name.text;
            const entry = interfaces[name] || (interfaces[name] = {lib, bases: [], members: []});
            if (lib === 'dom') entry.lib = 'dom';
            for (const h of st.heritageClauses || [])
                for (const t of h.types) {
                    const b = ts.isIdentifier(t.expression) ? t.expression.text : '';
                    if (b && !entry.bases.includes(b)) entry.bases.push(b);
                }
            for (const m of st.members) {
                const mname = memberName(m);
                if (mname === null) continue;
                if (entry.members.some((x) => x.name === mname)) continue;  // later overloads
                const tps = typeParamsOf(st, m);
                const {doc, deprecated} = docOf(m);
                if (ts.isMethodSignature(m)) {
                    entry.members.push({name: mname, kind: 'method', sig: signatureText(m), doc, deprecated,
                                        type: typeName(m.type, tps), lib});
                } else if (ts.isPropertySignature(m) || ts.isGetAccessor(m) || ts.isSetAccessor(m)) {
                    const tn = ts.isSetAccessor(m) ? (m.parameters[0] && m.parameters[0].type) : m.type;
                    entry.members.push({name: mname, kind: 'property', sig: signatureText(m), doc, deprecated,
                                        type: typeName(tn, tps), readonly: !!(m.modifiers || []).some(
                                            (x) => x.kind === ts.SyntaxKind.ReadonlyKeyword), lib});
                }
            }
        } else if (ts.isVariableStatement(st)) {
            for (const d of st.declarationList.declarations) {
                const name = d.name.text;
                if (seenGlobals.has('v' + name)) continue;
                seenGlobals.add('v' + name);
                const {doc, deprecated} = docOf(d);
                // A type literal with "prototype" is a constructor object: the instance type is
                // the interface of the same name.
                let ctor = false;
                if (d.type && ts.isTypeLiteralNode(d.type))
                    ctor = d.type.members.some((m) => memberName(m) === 'prototype');
                vars.push({name, lib, type: typeName(d.type, new Map()), ctor, doc, deprecated});
            }
        } else if (ts.isFunctionDeclaration(st) && st.name) {
            const name = st.name.text;
            if (seenGlobals.has('f' + name)) continue;
            seenGlobals.add('f' + name);
            const {doc, deprecated} = docOf(st);
            functions.push({name, lib, sig: signatureText(st).replace(/^declare /, ''), doc, deprecated,
                            type: typeName(st.type, typeParamsOf(st))});
        } else if (ts.isTypeAliasDeclaration(st)) {
            const target = typeName(st.type, typeParamsOf(st));
            if (target) aliases[st.name.text] = target;
        } else if (ts.isModuleDeclaration(st) && ts.isIdentifier(st.name)) {
            let ns = namespaces.find((n) => n.name === st.name.text);
            if (!ns) namespaces.push(ns = {name: st.name.text, lib, functions: [], vars: []});
            // Its functions and variables, as the properties of the namespace object.
            for (const inner of (st.body && st.body.statements) || []) {
                if (ts.isFunctionDeclaration(inner) && inner.name && !ns.functions.includes(inner.name.text))
                    ns.functions.push(inner.name.text);
                else if (ts.isVariableStatement(inner))
                    for (const d of inner.declarationList.declarations)
                        if (ts.isIdentifier(d.name) && !ns.vars.includes(d.name.text)) ns.vars.push(d.name.text);
            }
        }
    }
}

process.stdout.write(JSON.stringify({typescript: ts.version, libs: LIBS, interfaces, vars, functions, namespaces, aliases}));
