#!/usr/bin/env python3
"""Writes the JavaScript completion tables Data/js_ac.xml, Data/jsdeftypes_ac.xml,
Data/dhtml_ac.xml, Data/js_dom_ac.xml and Data/nodejs_ac.xml.

Browser and language: TypeScript's own lib files (Debian node-typescript 4.8.4: lib.es2022.d.ts
with the ECMAScript libraries it includes, lib.dom.d.ts, lib.dom.iterable.d.ts), read with the
TypeScript compiler of the same package by tools/data/ts_lib_dump.js:
  - js_ac.xml: the global functions (icon 2), variables and namespaces (icon 1);
  - jsdeftypes_ac.xml: the ECMAScript built-in interfaces (String, Array, Math, Promise, ...)
    and namespaces (Intl, Reflect) with their properties (var) and methods (func);
  - dhtml_ac.xml: the browser objects (window, document, navigator, location, history, screen,
    event), the document's element collections, one tag entry per element name of
    HTMLElementTagNameMap with the members its interface adds to HTMLElement, the input
    types of the HTML standard (the type attribute's keywords, written here), the style
    properties of CSSStyleDeclaration and the members common to every element;
  - js_dom_ac.xml: every DOM interface as a class with its parents, methods (signature and
    doc comment) and properties, and the global variables and functions; Document is named
    DOMDocument, Element and HTMLElement together DOMElement, the element collections
    DOMElementsCollection (with DOMElement as element type), as the JavaScript completion
    expects. The doc comments of lib.dom.d.ts come from MDN (see Data/SOURCES.md).
Node.js: the API documentation of Debian nodejs-doc 18.20.4 (api/all.json.gz): the methods and
properties of the global objects and modules, grouped by the object they are written on
(console, process, module, fs, path, ...), and of the classes; descriptions are the first
sentence of each entry as plain text, return and property types from its "Returns:" line.

Inputs (generator only; nothing is installed):
    apt-get download node-typescript nodejs-doc
    for d in *.deb; do dpkg-deb -x "$d" unpacked; done
    tools/data/gen_js_tables.py unpacked          # writes into Data/ of this tree
"""
import gzip
import html
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deftable_xml import Table, require_package  # noqa: E402
from gen_keywords import ROOT  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = 'gen_js_tables.py'

# The names the JavaScript completion looks for, given to the interfaces they stand for.
CLASS_NAMES = {
    'Document': 'DOMDocument',
    'Element': 'DOMElement', 'HTMLElement': 'DOMElement',
    'HTMLCollectionBase': 'DOMElementsCollection', 'HTMLCollection': 'DOMElementsCollection',
    'HTMLCollectionOf': 'DOMElementsCollection', 'NodeList': 'DOMElementsCollection',
    'NodeListOf': 'DOMElementsCollection',
    # The console object is one class for both environments, written with the Node.js table.
    'Console': 'console',
}
PRIMITIVES = {'string': 'String', 'number': 'Number', 'boolean': 'Boolean', 'bigint': 'BigInt',
              'symbol': 'Symbol', 'object': 'Object'}

BROWSER_OBJECTS = ['window', 'document', 'navigator', 'location', 'history', 'screen', 'event']

# The keywords of the input element's type attribute (HTML Living Standard, "The input element",
# the states of the type attribute).
INPUT_TYPES = ['hidden', 'text', 'search', 'tel', 'url', 'email', 'password', 'date', 'month',
               'week', 'time', 'datetime-local', 'number', 'range', 'color', 'checkbox', 'radio',
               'file', 'submit', 'image', 'reset', 'button']

DESCR_LIMIT = 300


def short(text, limit=DESCR_LIMIT):
    """One paragraph of plain text, cut at a sentence end when it is long."""
    text = re.sub(r'\s+', ' ', text or '').strip()
    if len(text) <= limit:
        return text
    cut = text.rfind('. ', 0, limit)
    return text[:cut + 1] if cut > 40 else text[:limit].rstrip() + '...'


ALIASES = {}


def mapped(name):
    """The table's name of a type: aliases resolved (WindowProxy is Window), primitives by
    their wrapper objects, the interfaces the completion knows by its own names."""
    for _ in range(10):
        if name not in ALIASES:
            break
        name = ALIASES[name]
    if name in PRIMITIVES:
        return PRIMITIVES[name]
    return CLASS_NAMES.get(name, name)


class Lib:
    """The dump of TypeScript's lib files with the lookups the tables need."""

    def __init__(self, data):
        self.data = data
        self.interfaces = data['interfaces']
        self.ctor_names = {v['name'] for v in data['vars'] if v['ctor'] or v['type'] == v['name'] + 'Constructor'}

    def is_mixin(self, name):
        # An interface no global constructs: a WebIDL mixin or dictionary; its members belong
        # to the interfaces that include it.
        return name in self.interfaces and name not in self.ctor_names

    def members(self, name, mixins_only=False, stop=()):
        """The interface's members, then its bases' (only the mixins it includes when
        mixins_only is set; never those in stop), the first of a name kept."""
        out, seen, visited = [], set(), set()

        def add(n):
            if n in visited or n in stop or n not in self.interfaces:
                return
            visited.add(n)
            for m in self.interfaces[n]['members']:
                if m['name'] not in seen:
                    seen.add(m['name'])
                    out.append(m)
            for b in self.interfaces[n]['bases']:
                if not mixins_only or self.is_mixin(b):
                    add(b)
        add(name)
        return out

    def own_members(self, name):
        return self.members(name, mixins_only=True)

    def all_members(self, name, stop=()):
        return self.members(name, stop=stop)

    def class_parents(self, name):
        return [b for b in self.interfaces[name]['bases'] if not self.is_mixin(b)]


def member_kind(m):
    if m['kind'] == 'method':
        return 'method'
    return 'event' if m['name'].startswith('on') and m['type'] == 'Function' else 'property'


def write_js_ac(lib, path):
    t = Table(GEN)
    seen = set()
    for f in lib.data['functions']:
        if f['name'] not in seen:
            seen.add(f['name'])
            t.empty('element', ('name', f['name']), ('icon', '2'))
    for v in lib.data['vars'] + lib.data['namespaces']:
        if v['name'] not in seen:
            seen.add(v['name'])
            t.empty('element', ('name', v['name']), ('icon', '1'))
    t.write(path)


def write_jsdeftypes(lib, path):
    names = []
    for v in lib.data['vars']:
        if v['lib'] != 'es':
            continue
        for n in (v['name'], v['type']):
            if n in lib.interfaces and lib.interfaces[n]['lib'] == 'es' and n not in names:
                names.append(n)
    for n in ('Array', 'String', 'Number', 'Boolean', 'Object', 'Function', 'RegExp', 'Date', 'Promise'):
        if n not in names:
            sys.exit('no ECMAScript interface ' + n)
    t = Table(GEN)
    namespaces = {ns['name']: ns for ns in lib.data['namespaces'] if ns['lib'] == 'es'}
    for n in sorted(names + [ns for ns in namespaces if ns not in names]):
        t.open('class', ('name', n))
        if n in namespaces:
            for v in namespaces[n]['vars']:
                t.empty('var', ('name', v))
            for f in namespaces[n]['functions']:
                t.empty('func', ('name', f))
        members = lib.all_members(n)
        for m in members:
            if m['kind'] == 'property':
                t.empty('var', ('name', m['name']))
        for m in members:
            if m['kind'] == 'method':
                t.empty('func', ('name', m['name']))
        t.close('class')
    t.write(path)


def write_items(t, members):
    for kind in ('property', 'method', 'event'):
        group = [m for m in members if member_kind(m) == kind]
        if group:
            t.empty('itemtype', ('name', kind))
            for m in group:
                t.empty('item', ('name', m['name']))


def write_dhtml(lib, path):
    var_types = {v['name']: v['type'] for v in lib.data['vars']}
    t = Table(GEN)
    for name in BROWSER_OBJECTS:
        iface = var_types.get(name)
        if iface not in lib.interfaces:
            sys.exit('no interface for the browser object ' + name)
        t.open('object', ('name', name))
        write_items(t, lib.all_members(iface))
        t.close('object')
    # The document's collections of elements, with the collection's members and those the
    # element type adds to HTMLElement.
    for m in lib.interfaces['Document']['members']:
        if m['kind'] != 'property' or m['type'] not in ('HTMLCollectionOf', 'HTMLCollection'):
            continue
        elem = re.search(r'HTMLCollectionOf<(\w+)>', m['sig'])
        t.open('coll', ('name', m['name']))
        members = lib.all_members('HTMLCollectionOf')
        if elem and elem.group(1) in lib.interfaces:
            members += [x for x in lib.all_members(elem.group(1), stop=('HTMLElement',))
                        if x['name'] not in {y['name'] for y in members}]
        write_items(t, members)
        t.close('coll')
    tag_map = lib.interfaces['HTMLElementTagNameMap']['members']
    for m in tag_map:
        iface = re.search(r':\s*(\w+)', m['sig']).group(1)
        t.open('tag', ('name', m['name']))
        write_items(t, lib.all_members(iface, stop=('HTMLElement',)))
        t.close('tag')
    input_members = lib.all_members('HTMLInputElement', stop=('HTMLElement',))
    for name in INPUT_TYPES:
        t.open('input', ('name', name))
        write_items(t, input_members)
        t.close('input')
    t.open('styles')
    for m in lib.all_members('CSSStyleDeclaration'):
        t.empty('met' if m['kind'] == 'method' else 'prop', ('name', m['name']))
    t.close('styles')
    t.open('commonprops')
    for m in lib.all_members('HTMLElement'):
        kind = member_kind(m)
        t.empty({'method': 'met', 'event': 'event'}.get(kind, 'prop'), ('name', m['name']))
    t.close('commonprops')
    t.write(path)


def dom_classes(lib):
    """(class name, parents, node element, members) for the DOM interfaces, the mapped names
    merged, in the order of their first interface."""
    order, classes = [], {}
    for name, iface in lib.interfaces.items():
        if iface['lib'] != 'dom' or re.search(r'(EventMap|NameMap)$', name):
            continue
        cname = mapped(name)
        if cname == 'console':
            continue
        if cname not in classes:
            order.append(cname)
            classes[cname] = {'parents': [], 'members': [], 'seen': set()}
        c = classes[cname]
        for p in lib.class_parents(name):
            p = mapped(p)
            if p != cname and p not in c['parents']:
                c['parents'].append(p)
        for m in lib.own_members(name):
            if m['name'] not in c['seen']:
                c['seen'].add(m['name'])
                c['members'].append(m)
    return [(n, classes[n]['parents'], 'DOMElement' if n == 'DOMElementsCollection' else None,
             classes[n]['members']) for n in order]


def dom_descr(entry):
    text = short(entry['doc'])
    return (text + ' Deprecated.').strip() if entry['deprecated'] else text


def write_dom_members(t, members):
    for m in members:
        if m['kind'] == 'method':
            t.empty('method', ('name', m['name']), ('def', m['sig']), ('descr', dom_descr(m)),
                    ('return', mapped(m['type'])))
        else:
            t.empty('member', ('name', m['name']), ('type', mapped(m['type'])))


def write_js_dom(lib, path):
    t = Table(GEN)
    classes = dom_classes(lib)
    lower = {}
    for name, parents, node, members in classes:
        if name.lower() in lower:
            sys.exit('two classes differ only in case: %s, %s' % (lower[name.lower()], name))
        lower[name.lower()] = name
        t.open('class', ('name', name))
        if node:
            t.empty('nodeelement', ('name', node))
        for p in parents:
            t.empty('parent', ('name', p))
        write_dom_members(t, members)
        t.close('class')
    for v in lib.data['vars']:
        if v['lib'] == 'dom' and not v['ctor']:
            t.empty('globalv', ('name', v['name']), ('type', mapped(v['type'])))
    for f in lib.data['functions']:
        if f['lib'] == 'dom':
            t.empty('globalf', ('name', f['name']), ('type', mapped(f['type'])), ('def', f['sig']),
                    ('descr', dom_descr(f)), ('return', mapped(f['type'])))
    t.write(path)
    return set(lower.values())


# ---------------------------------------------------------------------------------------------
# Node.js

OWNER_RE = re.compile(r'^`?(?:new\s+)?([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)*)\.([A-Za-z_$][\w$]*)')
TYPE_RE = re.compile(r'\{([^}]+)\}')
# The objects the completion types by their own names.
NODE_OBJECTS = ['console', 'process', 'module']
NODE_TYPES = {'integer': 'Number', 'any': '', 'undefined': '', 'null': ''}


# Pages of the documentation about building add-ons and using the tools, not about the API
# a script calls.
NODE_SKIP = {'About this documentation', 'C++ addons', 'Node-API', 'C++ embedder API',
             'Command-line API', 'Corepack', 'Debugger', 'Deprecated APIs', 'Usage and example'}


STANDARD_WORD_RE = re.compile(r'\bspec(?:ification)?\b')


def plain(desc_html):
    """The first paragraph of an entry's HTML description as plain text, past its stability
    note."""
    for para in re.findall(r'<p>(.*?)</p>', desc_html or '', re.S):
        text = html.unescape(re.sub(r'<[^>]+>', '', para)).strip()
        if text and not text.startswith('Stability:'):
            # Node's texts name a published standard by a word of their own; ours say "standard".
            return short(STANDARD_WORD_RE.sub('standard', text))
    return ''


def doc_type(desc_html, returns):
    """The first type named on the entry's "Returns: {type}" line (methods) or on its leading
    type line (properties), as a table type name."""
    for item in re.findall(r'<li>(.*?)</li>', desc_html or '', re.S):
        item = html.unescape(re.sub(r'<[^>]+>', '', item)).strip()
        if returns and not item.startswith('Returns:'):
            continue
        m = TYPE_RE.match(item[len('Returns:'):].strip() if returns else item)
        if not m:
            return ''
        first = m.group(1).split('|')[0].strip()
        if first.endswith('[]'):
            return 'Array'
        first = re.sub(r'<.*', '', first)
        if first in NODE_TYPES:
            return NODE_TYPES[first]
        return PRIMITIVES.get(first.lower(), first)
    return ''


def class_name(entry):
    name = re.sub(r'^Class:\s*', '', entry.get('textRaw', entry.get('name', '')))
    return name.replace('`', '').split()[0] if name.strip() else ''


def node_entries(api):
    """Every method and property of the API JSON with the object it belongs to: the object
    its name is written on (console.log -> console, process.channel.ref -> process.channel),
    or, for one written on an instance, the class it is documented in (buf.toString ->
    Buffer); a class's entries written on its own lower-case name keep that name (the Console
    class documents console.log)."""
    entries = []

    def add(o, cls, is_method):
        m = OWNER_RE.match(o.get('textRaw', ''))
        if not m:
            return
        prefix, name = m.group(1), m.group(2)
        owner = prefix
        if cls and not (prefix in NODE_OBJECTS and cls.lower() == prefix):
            owner = cls
        entries.append({'owner': owner, 'name': name, 'method': is_method,
                        'def': o['textRaw'].split('`')[1] if '`' in o['textRaw'] else o['textRaw'],
                        'descr': plain(o.get('desc')), 'type': doc_type(o.get('desc'), is_method)})

    def walk(o, cls):
        for key in ('methods', 'classMethods'):
            for x in o.get(key, []):
                add(x, cls, True)
        for x in o.get('properties', []):
            add(x, cls, False)
            walk(x, cls)
        for x in o.get('classes', []):
            walk(x, class_name(x))
        for key in ('modules', 'globals', 'miscs', 'vars'):
            for x in o.get(key, []):
                if x.get('textRaw', '').startswith('Class:'):
                    walk(x, class_name(x))   # the globals page documents some classes
                elif x.get('textRaw') not in NODE_SKIP:
                    walk(x, cls)

    walk(api, None)
    return entries


def node_globals(api):
    """(globalf or globalv, name, entry) for what a script sees without a require: the globals
    page's functions and objects, the variables of the module scope (__dirname, exports,
    require, ...) and the global methods, the first entry of a name kept; classes are left to
    the class entries."""
    scope = []

    def vars_of(o):
        if isinstance(o, dict):
            scope.extend(o.get('vars', []))
            for v in o.values():
                vars_of(v)
        elif isinstance(o, list):
            for v in o:
                vars_of(v)
    vars_of(api)
    out, seen = [], set()
    for entry in scope + api.get('globals', []) + api.get('methods', []):
        m = re.match(r'^`([A-Za-z_$][\w$]*)(\()?', entry.get('textRaw', ''))
        if not m or m.group(1) in seen or m.group(1)[0].isupper():
            continue
        seen.add(m.group(1))
        out.append(('globalf' if m.group(2) else 'globalv', m.group(1), entry))
    # The globals page points to the module that documents a function (the timers); that
    # entry, of the same bare name, has the description and the return type.
    documented = {}

    def methods_of(o, top):
        if isinstance(o, dict):
            for x in o.get('methods', []):
                m = re.match(r'^`([A-Za-z_$][\w$]*)\(', x.get('textRaw', ''))
                if m and not top:
                    documented.setdefault(m.group(1), x)
            for k, v in o.items():
                if k != 'globals':
                    methods_of(v, False)
        elif isinstance(o, list):
            for v in o:
                methods_of(v, top)
    methods_of(api, True)
    from_globals_page = [id(g) for g in api.get('globals', [])]
    out = [(kind, name, documented.get(name, entry) if kind == 'globalf' and id(entry) in from_globals_page
            else entry) for kind, name, entry in out]
    for need in NODE_OBJECTS + ['require', '__dirname', 'setTimeout']:
        if need not in seen:
            sys.exit('the Node.js documentation gave no global ' + need)
    return out


def write_nodejs(api, dom_names, path):
    entries = node_entries(api)
    owners, by_owner = [], {}
    for e in entries:
        if e['owner'] not in by_owner:
            owners.append(e['owner'])
            by_owner[e['owner']] = []
        if not any(x['name'] == e['name'] and x['method'] == e['method'] for x in by_owner[e['owner']]):
            by_owner[e['owner']].append(e)
    for need in ('console', 'process', 'module'):
        if need not in by_owner:
            sys.exit('the Node.js documentation gave no ' + need)
    if 'log' not in [e['name'] for e in by_owner['console']]:
        sys.exit('console has no log')
    t = Table(GEN)
    # The completion finds a class by its name ignoring case, the first in the tree winning:
    # the browser's classes (read first) stand before Node's, and among Node's the three
    # objects typed by their own names come first, then the classes (capitals sort first:
    # the class Buffer before the module buffer). A class of the same name as a browser one is
    # left to the browser's; one that differs only in case still serves the function help,
    # which looks methods up by name.
    first = NODE_OBJECTS
    for owner in first + sorted(o for o in owners if o not in first):
        if owner in dom_names:
            continue
        t.open('class', ('name', owner))
        for e in by_owner[owner]:
            if e['method']:
                t.empty('method', ('name', e['name']), ('def', e['def']), ('descr', e['descr']),
                        ('return', e['type']))
            else:
                t.empty('member', ('name', e['name']), ('type', e['type']))
        t.close('class')
    for kind, name, entry in node_globals(api):
        if kind == 'globalf':
            ret = doc_type(entry.get('desc'), True)
            t.empty('globalf', ('name', name), ('type', ret), ('def', entry['textRaw'].strip('`')),
                    ('descr', plain(entry.get('desc'))), ('return', ret))
        else:
            typ = name if name in NODE_OBJECTS else doc_type(entry.get('desc'), False)
            t.empty('globalv', ('name', name), ('type', typ))
    t.write(path)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    unpacked = argv[1]
    ts_dir = os.path.join(unpacked, 'usr', 'share', 'nodejs', 'typescript')
    api_json = os.path.join(unpacked, 'usr', 'share', 'doc', 'nodejs', 'api', 'all.json.gz')
    for p in (ts_dir, api_json):
        if not os.path.exists(p):
            sys.exit('missing ' + p)
    require_package(unpacked, 'node-typescript', '4.8.4')
    require_package(unpacked, 'nodejs-doc', '18.20.4')
    dump = subprocess.run(['node', os.path.join(HERE, 'ts_lib_dump.js'), ts_dir], check=True,
                          capture_output=True, text=True).stdout
    lib = Lib(json.loads(dump))
    ALIASES.update(lib.data['aliases'])
    with gzip.open(api_json, 'rt', encoding='utf-8') as f:
        api = json.load(f)
    out = os.path.join(ROOT, 'Data')
    write_js_ac(lib, os.path.join(out, 'js_ac.xml'))
    write_jsdeftypes(lib, os.path.join(out, 'jsdeftypes_ac.xml'))
    write_dhtml(lib, os.path.join(out, 'dhtml_ac.xml'))
    dom_names = write_js_dom(lib, os.path.join(out, 'js_dom_ac.xml'))
    write_nodejs(api, dom_names, os.path.join(out, 'nodejs_ac.xml'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
