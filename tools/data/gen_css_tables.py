#!/usr/bin/env python3
"""Writes the style-sheet completion tables Data/css_ac.xml, Data/scssac.xml and Data/lessac.xml
(the element names they know come from Data/html.xml, which gen_html_elements.py writes).

css_ac.xml:
  - attribute: every CSS property of mdn-data's css/properties.json (Debian node-mdn-data 2.0.30)
    but the obsolete ones and the custom-property pattern "--*", with the keywords its value
    syntax allows (read with css-tree 2.3.0's definition-syntax parser, Debian node-css-tree,
    following the <type> and <'property'> references through mdn-data), then the CSS-wide
    keywords of css-tree (inherit, initial, ...);
  - pseudoclass: the pseudo-classes and pseudo-elements of mdn-data's css/selectors.json, named
    as the completion inserts them after the colon and the tooltip looks them up: without the
    colons and without the "()" of the functional ones ("nth-child");
  - key: the at-rules of mdn-data's css/at-rules.json, without "@" (the word the tooltip reads);
  - browser and value@no: the support of MDN's browser-compat-data 5.2.20 (Debian
    node-mdn-browser-compat-data) for each property, pseudo-class and at-rule, written with the
    table's names: the first Internet Explorer version as "ie6" to "ie11" (earlier versions as
    "ie6", the table's first; the reader adds the later ones after ie6 to ie9, from ie10 on they
    are written out), then "op", "ffx", "chr", "saf"
    for Opera, Firefox, Chrome and Safari on the desktop. A value whose own entry in the data
    lacks a browser the property has names that browser in its "no" text, IE versions one by
    one ("ie6ie7"). Support counts only when it needs no flag, prefix or other name and was
    not removed.
scssac.xml: the functions of Sass's built-in modules as the compiler (npm sass, pinned by
  tools/data/npm/package-lock.json) lists them through meta.module-functions, first by the
  global names the compiler answers to through meta.function-exists (map-get, darken, rgb,
  ...), then qualified by their module (map.get, math.div); the at-rules its stylesheet parser
  reads itself, then those of mdn-data.
lessac.xml: the functions of less's function registry (Debian node-less 3.13.0) whose names are
  words (not "%" or "_self"); the at-rules less's parser has a rule of its own for (import,
  plugin, media), then those of mdn-data.

Inputs (generator only; nothing is installed):
    apt-get download node-mdn-browser-compat-data node-mdn-data node-css-tree node-less node-tslib
    for d in *.deb; do dpkg-deb -x "$d" unpacked; done
    mkdir sass && cp tools/data/npm/package.json tools/data/npm/package-lock.json sass/
    (cd sass && npm ci --omit=optional --ignore-scripts)
    tools/data/gen_css_tables.py unpacked sass     # writes into Data/ of this tree
"""
import json
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deftable_xml import Table, require_package  # noqa: E402
from gen_keywords import ROOT  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = 'gen_css_tables.py'
SASS_VERSION = '1.108.2'

# browser-compat-data's desktop browsers and the table's names for them, in the table's order.
BROWSERS = [('ie', 'ie'), ('opera', 'op'), ('firefox', 'ffx'), ('chrome', 'chr'), ('safari', 'saf')]
# The table names IE from version 6 on; the reader adds the versions after 6 to 9 up to 11.
IE_FIRST, IE_LAST = 6, 11
VENDOR = re.compile(r'^-(webkit|moz|ms|o)-')


def listed(statements):
    """A browser's support statements: the data writes one alone, several as a list."""
    if isinstance(statements, dict):
        return [statements]
    return statements or []


def first_version(compat, browser, name, base):
    """The first version of the browser that supports the feature under the given name, or
    None. The data writes a feature under its own name (base); a statement with a prefix or
    another name supports the feature under that name instead."""
    if not compat:
        return None
    best = None
    for st in listed(compat.get('support', {}).get(browser)):
        added = st.get('version_added')
        written = st.get('alternative_name') or (st.get('prefix') or '') + base
        if not isinstance(added, str) or st.get('version_removed') or st.get('flags') or written != name:
            continue
        m = re.match(r'≤?(\d+(?:\.\d+)?)$', added)
        if not m:
            continue  # "preview": not released
        v = float(m.group(1))
        best = v if best is None else min(best, v)
    return best


def browsers(compat, name, base=None):
    """The table's browser names for the feature: the first IE version, then the others."""
    out = []
    for bcd, short in BROWSERS:
        v = first_version(compat, bcd, name, name if base is None else base)
        if v is None:
            continue
        if bcd == 'ie':
            first = min(IE_LAST, max(IE_FIRST, math.ceil(v)))
            out.append('ie%d' % first)
            # The reader brings the later versions after ie6 to ie9 only: from 10 on they are
            # written out, so that support from IE 10 is support in IE 11 too.
            if first > 9:
                out.extend('ie%d' % later for later in range(first + 1, IE_LAST + 1))
        else:
            out.append(short)
    return out


def expanded(names):
    """The browser names as the reader holds them: an IE entry of 6 to 9 followed by the later
    versions up to 11."""
    out = []
    for n in names:
        out.append(n)
        m = re.match(r'ie(\d+)$', n)
        if m and 6 <= int(m.group(1)) <= 9:
            out.extend('ie%d' % v for v in range(int(m.group(1)) + 1, IE_LAST + 1))
    return out


# The reader appends these to the "no" text of "inherit" itself.
READER_ADDS = {'inherit': {'ie6', 'ie7'}}


def missing(value, property_browsers, value_compat):
    """The "no" text of a value: the browsers of its property that its own entry lacks."""
    if not value_compat:
        return ''
    has = set(READER_ADDS.get(value, set()))
    for b in browsers(value_compat, value):
        m = re.match(r'ie(\d+)$', b)
        # Support from one IE version on is support in every later one, whether the reader
        # adds them or not ("ie10" stands alone in the table).
        has.update(['ie%d' % v for v in range(int(m.group(1)), IE_LAST + 1)] if m else [b])
    return ''.join(b for b in expanded(property_browsers) if b not in has)


def compat_of(node):
    return node.get('__compat') if isinstance(node, dict) else None


def write_css(dump, mdn, bcd, path):
    props = bcd['css']['properties']
    wide = bcd['css']['types'].get('global_keywords', {})
    renamed = {}
    for feature, node in props.items():
        for statements in (compat_of(node) or {}).get('support', {}).values():
            for st in listed(statements):
                if st.get('alternative_name') and st['alternative_name'] not in props:
                    renamed.setdefault(st['alternative_name'], feature)
    t = Table(GEN)
    for name in sorted(dump['properties']):
        entry = dump['properties'][name]
        if entry['status'] == 'obsolete' or not re.match(r'-?[a-z][a-z0-9-]*$', name):
            continue  # the obsolete ones, and "--*" (a pattern, not a property)
        node, base = props.get(name), name
        if node is None and VENDOR.match(name):
            # A prefixed property is written in the data as a prefixed form of the standard one.
            base = VENDOR.sub('', name)
            node = props.get(base)
        if node is None and name in renamed:
            # An older name (word-wrap) is written as another name of the newer property.
            base = renamed[name]
            node = props[base]
        node = node or {}
        have = browsers(compat_of(node), name, base)
        t.open('attribute', ('name', name))
        for b in have:
            t.empty('browser', ('name', b))
        values = list(entry['keywords']) + [k for k in dump['wideKeywords'] if k not in entry['keywords']]
        for v in values:
            sub = node.get(v) if v in entry['keywords'] else wide.get(v)
            t.empty('value', ('name', v), ('no', missing(v, have, compat_of(sub))))
        t.close('attribute')
    selectors = bcd['css']['selectors']
    seen = set()
    for key, entry in mdn['selectors'].items():
        if not key.startswith(':') or entry.get('status') == 'obsolete':
            continue
        name = key.lstrip(':')
        if name.endswith('()'):
            name = name[:-2]
        if name in seen:
            continue
        seen.add(name)
        t.open('pseudoclass', ('name', name))
        base = VENDOR.sub('', name) if name not in selectors and VENDOR.match(name) else name
        for b in browsers(compat_of(selectors.get(base)), name, base):
            t.empty('browser', ('name', b))
        t.close('pseudoclass')
    at_rules = bcd['css']['at-rules']
    for name in css_at_rules(mdn):
        t.open('key', ('name', name))
        for b in browsers(compat_of(at_rules.get(name)), name):
            t.empty('browser', ('name', b))
        t.close('key')
    t.write(path)


def css_at_rules(mdn):
    return [k.lstrip('@') for k, v in mdn['at-rules'].items() if v.get('status') != 'obsolete']


def write_names(functions, at_rules, path):
    t = Table(GEN)
    done = set()
    for f in functions:
        if f not in done:
            done.add(f)
            t.empty('function', ('name', f))
    for a in at_rules:
        if '@' + a not in done:
            done.add('@' + a)
            # Listed with the at sign: the entry takes it as its prefix and does not double it.
            t.empty('atrule', ('name', '@' + a))
    t.write(path)


def sources_dump(unpacked, sass_dir):
    """What css_sources_dump.js reads of the unpacked packages and the Sass install, after the
    checks of their versions and layout."""
    nodejs = os.path.join(unpacked, 'usr', 'share', 'nodejs')
    modules = os.path.join(sass_dir, 'node_modules')
    for p in (os.path.join(nodejs, 'mdn-data'), os.path.join(nodejs, '@mdn', 'browser-compat-data'),
              os.path.join(nodejs, 'css-tree'), os.path.join(nodejs, 'less'), os.path.join(modules, 'sass')):
        if not os.path.exists(p):
            sys.exit('missing ' + p)
    require_package(unpacked, 'node-mdn-browser-compat-data', '5.2.20')
    require_package(unpacked, 'node-mdn-data', '2.0.30')
    require_package(unpacked, 'node-css-tree', '2.3.0')
    require_package(unpacked, 'node-less', '3.13.0')
    env = dict(os.environ, NODE_PATH=os.path.abspath(nodejs))
    run = subprocess.run(['node', os.path.join(HERE, 'css_sources_dump.js'), nodejs, modules],
                         capture_output=True, text=True, env=env)
    if run.returncode != 0:
        sys.exit('css_sources_dump.js failed:\n' + run.stderr)
    dump = json.loads(run.stdout)
    if dump['sass']['version'] != SASS_VERSION:
        sys.exit('sass is %s; the tables are made from %s' % (dump['sass']['version'], SASS_VERSION))
    for what, need in (('Sass at-rules', 'use' in dump['sass']['atRules']),
                       ('LESS at-rules', 'plugin' in dump['less']['atRules']),
                       ('Sass global functions', 'map-get' in [g['name'] for g in dump['sass']['globals']]),
                       ('LESS functions', 'darken' in dump['less']['functions'])):
        if not need:
            sys.exit('the packages gave no ' + what + ' as expected; has their layout changed?')
    return dump


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    unpacked, sass_dir = argv[1], argv[2]
    nodejs = os.path.join(unpacked, 'usr', 'share', 'nodejs')
    dump = sources_dump(unpacked, sass_dir)
    mdn = {}
    for f in ('selectors', 'at-rules'):
        with open(os.path.join(nodejs, 'mdn-data', 'css', f + '.json'), encoding='utf-8') as fh:
            mdn[f] = json.load(fh)
    with open(os.path.join(nodejs, '@mdn', 'browser-compat-data', 'data.json'), encoding='utf-8') as fh:
        bcd = json.load(fh)

    out = os.path.join(ROOT, 'Data')
    write_css(dump, mdn, bcd, os.path.join(out, 'css_ac.xml'))
    css_rules = css_at_rules(mdn)
    sass = dump['sass']
    qualified = ['%s.%s' % (m, f) for m, fs in sass['modules'].items() for f in fs]
    write_names([g['name'] for g in sass['globals']] + qualified, sass['atRules'] + css_rules,
                os.path.join(out, 'scssac.xml'))
    less_functions = [f for f in dump['less']['functions'] if re.match(r'[a-z][a-z0-9-]*$', f)]
    write_names(less_functions, dump['less']['atRules'] + css_rules, os.path.join(out, 'lessac.xml'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
