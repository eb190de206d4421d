#!/usr/bin/env python3
"""Writes Data/html.xml, the HTML element tables of the markup completion (and the tag names the
style-sheet tables read from it).

- tag: every element of MDN's browser-compat-data 5.2.20 (Debian node-mdn-browser-compat-data,
  html.elements) that it does not mark deprecated, in its order;
  - attr: the element's attributes, those of browser-compat-data (its features whose names are
    plain words; "type_checkbox" and its like of input name values of "type") that are not
    deprecated, then those html-validate 11.28.0 (npm, MIT) knows the element to have and
    browser-compat-data does not;
  - val: the attribute's fixed values: the words of html-validate's value list for it, then the
    plain-word sub-features browser-compat-data lists below the attribute ("noopener" of rel);
  - ref, groupref: what the element may hold, from html-validate's permitted content: element
    names become ref (only elements written as tags), content categories groupref; a transparent
    element gets groupref "transparent" (it holds what its parent holds); an element for which
    html-validate fixes no content holds flow content, but for script and style (text) and the
    foreign roots math and svg, which hold nothing HTML offers;
- globalattrs: browser-compat-data's html.global_attributes that are not deprecated (data-* left
  out: it is a pattern), then html-validate's global attributes that are plain names (role,
  aria-*), with their values as above;
- group: one per content category of html-validate ("flow", "phrasing", "metadata", ...),
  holding the tags html-validate puts in it, also where that depends on an attribute (a with
  href is interactive);
- event: the event-handler attributes of the HTML standard as html-event-attributes 2.2.0 (npm,
  MIT) lists them, in its order.

No name holds a double quote (the tables compare names only, but a quote is never a tag, an
attribute or a value), and no value is "Select Color..." (the completion leaves that one out).

Inputs (generator only; nothing is installed):
    apt-get download node-mdn-browser-compat-data
    dpkg-deb -x node-mdn-browser-compat-data_*.deb unpacked
    npm pack html-validate@11.28.0 html-event-attributes@2.2.0
    mkdir hv hea && tar xzf html-validate-11.28.0.tgz -C hv && tar xzf html-event-attributes-2.2.0.tgz -C hea
    tools/data/gen_html_elements.py unpacked hv/package hea/package     # writes Data/html.xml here
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deftable_xml import Table, require_package  # noqa: E402
from gen_keywords import ROOT  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = 'gen_html_elements.py'
BCD_VERSION = '5.2.20'
HTML_VALIDATE_VERSION = '11.28.0'
HTML_EVENT_ATTRIBUTES_VERSION = '2.2.0'

# html-validate's category properties, its "@name" references to them, and the names the table
# writes for them (the HTML standard's own words).
CATEGORIES = {
    'metadata': 'metadata', 'flow': 'flow', 'sectioning': 'sectioning', 'heading': 'heading',
    'phrasing': 'phrasing', 'embedded': 'embedded', 'interactive': 'interactive',
    'labelable': 'labelable', 'formAssociated': 'form-associated', 'scriptSupporting': 'script-supporting',
}
REFERENCES = {'@meta': 'metadata', '@script': 'script-supporting', '@flow': 'flow', '@phrasing': 'phrasing',
              '@heading': 'heading', '@sectioning': 'sectioning', '@embedded': 'embedded',
              '@interactive': 'interactive', '@labelable': 'labelable', '@form': 'form-associated'}
# Elements html-validate leaves open whose content the completion has nothing to offer for.
NO_CONTENT = {'script', 'style', 'math', 'svg'}
# What a word must look like to be offered: no pattern, no blank, no quote.
NAME = re.compile(r'^[A-Za-z][A-Za-z0-9:_-]*$')
VALUE = re.compile(r'^[A-Za-z0-9][A-Za-z0-9._:+/-]*$')
def compat(node):
    return node.get('__compat', {}) if isinstance(node, dict) else {}


def deprecated(node):
    return bool(compat(node).get('status', {}).get('deprecated'))


def features(node):
    return [(k, v) for k, v in node.items() if k != '__compat']


def add_unique(seq, word):
    if word not in seq:
        seq.append(word)


def bcd_attributes(element):
    """[(attribute, [values])] of one browser-compat-data element entry."""
    attrs = {}
    order = []
    for key, node in features(element):
        if deprecated(node):
            continue
        if key.startswith('type_'):
            # input's types are written as features of their own.
            add_unique(order, 'type')
            add_unique(attrs.setdefault('type', []), key[len('type_'):])
            continue
        if '_' in key or not NAME.match(key):
            continue  # a behaviour, not an attribute ("implicit_noopener")
        add_unique(order, key)
        values = attrs.setdefault(key, [])
        for sub, subnode in features(node):
            if '_' not in sub and VALUE.match(sub) and not deprecated(subnode):
                add_unique(values, sub)
    return [(a, attrs[a]) for a in order]


def merged_attributes(bcd_list, hv_attrs):
    """browser-compat-data's attributes with html-validate's values first, then the attributes
    only html-validate has."""
    out = []
    seen = set()
    for name, values in bcd_list:
        hv = hv_attrs.get(name, {})
        merged = [v for v in hv.get('enum', []) if VALUE.match(v)]
        for v in values:
            add_unique(merged, v)
        out.append((name, merged))
        seen.add(name)
    for name, hv in hv_attrs.items():
        if name in seen or hv.get('deprecated') or not NAME.match(name) or name.startswith('on'):
            continue
        out.append((name, [v for v in hv.get('enum', []) if VALUE.match(v)]))
    return out


def content_of(name, hv):
    """(refs, grouprefs) of an element from html-validate's metadata."""
    refs, groups = [], []
    if hv is None:
        return refs, ['flow']
    if hv.get('transparent'):
        groups.append('transparent')
        if isinstance(hv['transparent'], list):
            for word in hv['transparent']:
                target = groups if word.startswith('@') else refs
                add_unique(target, REFERENCES.get(word.rstrip('?*'), word.rstrip('?*')))
    permitted = hv.get('permittedContent', 'open')
    if permitted == 'open':
        if not hv.get('transparent') and not hv.get('void') and name not in NO_CONTENT:
            groups.append('flow')
            if name == 'template':
                groups.append('metadata')
        return refs, groups
    for word in permitted or []:
        word = word.rstrip('?*')
        if word.startswith('@'):
            if word in REFERENCES:
                add_unique(groups, REFERENCES[word])
        else:
            add_unique(refs, word)
    return refs, groups


def event_handlers(hea_dir):
    """The event-handler attributes html-event-attributes lists (its index.js), in its order."""
    with open(os.path.join(hea_dir, 'package.json'), encoding='utf-8') as fh:
        version = json.load(fh)['version']
    if version != HTML_EVENT_ATTRIBUTES_VERSION:
        sys.exit('html-event-attributes is %s; the tables are made from %s' % (version, HTML_EVENT_ATTRIBUTES_VERSION))
    with open(os.path.join(hea_dir, 'index.js'), encoding='utf-8') as fh:
        names = re.findall(r"'(on[a-z]+)'", fh.read())
    if 'onclick' not in names or 'onload' not in names:
        sys.exit('html-event-attributes gave no onclick and onload; has its layout changed?')
    return names


def write_tables(bcd, hv, events, path):
    elements = bcd['html']['elements']
    tags = [n for n, node in elements.items() if not deprecated(node)]
    tagset = set(tags)
    t = Table(GEN)

    t.open('globalattrs')
    globals_bcd = [(k, [s for s, sn in features(v) if '_' not in s and VALUE.match(s) and not deprecated(sn)])
                   for k, v in features(bcd['html']['global_attributes'])
                   if not deprecated(v) and '_' not in k and NAME.match(k)]
    for name, values in merged_attributes(globals_bcd, hv['*']['attributes']):
        write_attr(t, name, values)
    t.close('globalattrs')

    for name in tags:
        meta = hv.get(name)
        t.open('tag', ('name', name))
        for attr, values in merged_attributes(bcd_attributes(elements[name]), (meta or {}).get('attributes', {})):
            write_attr(t, attr, values)
        refs, groups = content_of(name, meta)
        for ref in refs:
            if ref in tagset:
                t.empty('ref', ('name', ref))
        for group in groups:
            t.empty('groupref', ('name', group))
        t.close('tag')

    for prop, group in CATEGORIES.items():
        members = [n for n in tags if prop in (hv.get(n) or {}).get('categories', [])]
        if not members:
            continue
        t.open('group', ('name', group))
        for n in members:
            t.empty('ref', ('name', n))
        t.close('group')

    for name in events:
        t.empty('event', ('name', name))
    t.write(path)


def write_attr(t, name, values):
    assert '"' not in name
    values = [v for v in values if '"' not in v and v != 'Select Color...']
    if not values:
        t.empty('attr', ('name', name))
        return
    t.open('attr', ('name', name))
    for v in values:
        t.empty('val', ('name', v))
    t.close('attr')


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    unpacked, hv_dir, hea_dir = argv[1], argv[2], argv[3]
    bcd_path = os.path.join(unpacked, 'usr', 'share', 'nodejs', '@mdn', 'browser-compat-data', 'data.json')
    if not os.path.exists(bcd_path):
        sys.exit('missing ' + bcd_path)
    require_package(unpacked, 'node-mdn-browser-compat-data', BCD_VERSION)
    run = subprocess.run(['node', os.path.join(HERE, 'html_validate_dump.js'), hv_dir],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('html_validate_dump.js failed:\n' + run.stderr)
    dump = json.loads(run.stdout)
    if dump['version'] != HTML_VALIDATE_VERSION:
        sys.exit('html-validate is %s; the tables are made from %s' % (dump['version'], HTML_VALIDATE_VERSION))
    hv = dump['elements']
    for what, need in (('flow content of div', 'flow' in hv.get('div', {}).get('categories', [])),
                       ('phrasing content of p', '@phrasing' in (hv.get('p', {}).get('permittedContent') or [])),
                       ('global attributes', '*' in hv)):
        if not need:
            sys.exit('html-validate gave no %s as expected; has its layout changed?' % what)
    with open(bcd_path, encoding='utf-8') as fh:
        bcd = json.load(fh)
    write_tables(bcd, hv, event_handlers(hea_dir), os.path.join(ROOT, 'Data', 'html.xml'))


if __name__ == '__main__':
    main(sys.argv)
