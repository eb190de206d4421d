#!/usr/bin/env python3
"""Checks the generated completion tables in Data/ (or the folder given): every file is
well-formed XML, and facts the completion relies on hold, read the way the program's readers
read them (classes do not nest, members go to the last class, parameters are counted inside
each function). Prints one line per failed check and exits non-zero when one failed.

    tools/data/check_deftables.py [Data folder]
"""
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FILES = ['php_ac.xml', 'phpdoc_ac.xml', 'js_ac.xml', 'jsdeftypes_ac.xml', 'dhtml_ac.xml',
         'js_dom_ac.xml', 'nodejs_ac.xml']
# Together the tables are read while the main window is made; keep them well below what a
# start-up read can take.
MAX_TOTAL_BYTES = 6 * 1024 * 1024


def php_tables(root):
    """(classes, functions, constants, variables) as the PHP reader builds them."""
    classes, functions, constants, variables = {}, {}, [], {}
    for el in root:
        if el.tag == 'class':
            c = classes.setdefault(el.get('name', ''), {'parents': [], 'functions': {}, 'const': []})
            for sub in el:
                if sub.tag == 'parent':
                    c['parents'].append(sub.get('name', ''))
                elif sub.tag == 'function':
                    c['functions'].setdefault(sub.get('name', ''), sub)
                elif sub.tag == 'const':
                    c['const'].append(sub.get('name', ''))
        elif el.tag == 'function':
            functions.setdefault(el.get('name', ''), el)
        elif el.tag == 'const':
            constants.append(el.get('name', ''))
        elif el.tag == 'variable':
            variables[el.get('name', '')] = [i.get('name', '') for i in el if i.tag == 'item']
    return classes, functions, constants, variables


def flags(function, position):
    params = [p for p in function if p.tag == 'param']
    if position >= len(params):
        return []
    return [f.get('name', '') for f in params[position] if f.tag == 'flag']


def js_classes(*roots):
    """Class name -> {'methods': {name: return}, 'members': {name: type}, 'parents', 'node'}
    in the order-driven way the JavaScript reader reads (the first class of a name wins a
    lookup, as a search of the tree finds it first)."""
    classes, order = {}, []
    for root in roots:
        current = None
        for el in root.iter():
            name = el.get('name', '')
            if el.tag == 'class':
                current = {'methods': {}, 'members': {}, 'parents': [], 'node': ''}
                order.append((name, current))
                classes.setdefault(name, current)
            elif current is None:
                continue
            elif el.tag == 'method':
                current['methods'].setdefault(name, el.get('return', ''))
            elif el.tag == 'member':
                current['members'].setdefault(name, el.get('type', ''))
            elif el.tag == 'parent':
                current['parents'].append(name)
            elif el.tag == 'nodeelement':
                current['node'] = name
    return classes, order


def main(argv):
    data = argv[1] if len(argv) > 1 else os.path.join(ROOT, 'Data')
    failed = []

    def check(ok, what):
        if not ok:
            failed.append(what)

    roots, total = {}, 0
    for f in FILES:
        path = os.path.join(data, f)
        try:
            roots[f] = ET.parse(path).getroot()
            total += os.path.getsize(path)
        except (OSError, ET.ParseError) as e:
            failed.append('%s: %s' % (f, e))
    if len(roots) == len(FILES):
        check(total <= MAX_TOTAL_BYTES, 'the tables hold %d bytes, more than %d' % (total, MAX_TOTAL_BYTES))

        classes, functions, constants, variables = php_tables(roots['php_ac.xml'])
        check('json_encode' in functions and 'JSON_PRETTY_PRINT' in flags(functions['json_encode'], 1),
              'php_ac.xml: json_encode parameter 1 does not offer JSON_PRETTY_PRINT')
        check('Countable' in classes.get('ArrayIterator', {}).get('parents', []),
              'php_ac.xml: ArrayIterator has no parent Countable')
        fmt = classes.get('DateTime', {}).get('functions', {}).get('format')
        check(fmt is not None and fmt.get('return'), 'php_ac.xml: DateTime::format has no return type')
        check('REQUEST_URI' in variables.get('_SERVER', []), 'php_ac.xml: _SERVER has no key REQUEST_URI')
        check('E_ALL' in constants, 'php_ac.xml: no global constant E_ALL')
        php_root = roots['php_ac.xml']
        for fn in php_root.iter('function'):
            descs = [d for d in fn if d.tag == 'description']
            check(len(descs) == 1 and descs[0].get('descr'),
                  'php_ac.xml: function %s has no description of its own' % fn.get('name'))
            for p in fn:
                if p.tag == 'param':
                    check(p.get('name', '').lstrip('&.').startswith('$'),
                          'php_ac.xml: parameter %s of %s has no "$"' % (p.get('name'), fn.get('name')))
        for el in php_root.iter():
            if el.tag in ('class', 'variable'):
                check(not el.get('name', '').startswith('$'), 'php_ac.xml: %s %s starts with "$"' % (el.tag, el.get('name')))
            if el.tag == 'class':
                check(not any(s.tag == 'class' for s in el.iter() if s is not el),
                      'php_ac.xml: class %s holds a class' % el.get('name'))

        tags = [e.get('name', '') for e in roots['phpdoc_ac.xml'].iter('el')]
        check('param' in tags and 'return' in tags, 'phpdoc_ac.xml: no param or return tag')
        check(not any(t.startswith('@') for t in tags), 'phpdoc_ac.xml: a tag written with "@"')

        icons = {e.get('icon') for e in roots['js_ac.xml'].iter('element')}
        check(icons == {'1', '2'}, 'js_ac.xml: icons other than 1 and 2: %s' % icons)
        names = {e.get('name') for e in roots['js_ac.xml'].iter('element')}
        for n in ('parseInt', 'setTimeout', 'document', 'window', 'Math', 'JSON'):
            check(n in names, 'js_ac.xml: no global %s' % n)

        deftypes = {}
        for c in roots['jsdeftypes_ac.xml'].iter('class'):
            deftypes[c.get('name')] = ({v.get('name') for v in c.iter('var')}, {f.get('name') for f in c.iter('func')})
        check('length' in deftypes.get('String', ((), ()))[0] and 'indexOf' in deftypes.get('String', ((), ()))[1],
              'jsdeftypes_ac.xml: String lacks length or indexOf')
        check('push' in deftypes.get('Array', ((), ()))[1], 'jsdeftypes_ac.xml: Array lacks push')

        dhtml = roots['dhtml_ac.xml']
        objects = {e.get('name') for e in dhtml if e.tag == 'object'}
        check({'window', 'document'} <= objects, 'dhtml_ac.xml: no window or document object')
        check(any(e.tag == 'tag' and e.get('name') == 'div' for e in dhtml), 'dhtml_ac.xml: no div tag')
        for e in dhtml:
            if e.tag in ('object', 'coll', 'tag', 'input'):
                items = [s.tag for s in e]
                check(not items or items[0] == 'itemtype', 'dhtml_ac.xml: %s %s has an item before its itemtype' % (e.tag, e.get('name')))
        styles = [s.get('name') for e in dhtml if e.tag == 'styles' for s in e if s.tag == 'prop']
        check('backgroundColor' in styles, 'dhtml_ac.xml: no style property backgroundColor')

        js, order = js_classes(roots['js_dom_ac.xml'], roots['nodejs_ac.xml'])
        check(js.get('DOMDocument', {}).get('methods', {}).get('getElementById') == 'DOMElement',
              'js_dom_ac.xml: DOMDocument.getElementById does not return DOMElement')
        coll = js.get('DOMElementsCollection', {})
        check(coll.get('node') == 'DOMElement', 'js_dom_ac.xml: DOMElementsCollection has no node element DOMElement')
        check('CanvasRenderingContext2D' in js, 'js_dom_ac.xml: no class CanvasRenderingContext2D')
        check('getElementsByTagName' in js.get('DOMElement', {}).get('methods', {}),
              'js_dom_ac.xml: DOMElement has no getElementsByTagName')
        for n in ('console', 'process', 'module'):
            check(n in js, 'nodejs_ac.xml: no class %s' % n)
        check('log' in js.get('console', {}).get('methods', {}), 'nodejs_ac.xml: console has no log')
        # The completion finds classes by name ignoring case, the first one winning: the names
        # it relies on must win.
        first = {}
        for name, _ in order:
            first.setdefault(name.lower(), name)
        for name in ('DOMDocument', 'DOMElement', 'DOMElementsCollection', 'CanvasRenderingContext2D',
                     'console', 'process', 'module'):
            check(first.get(name.lower()) == name, 'the class %s is hidden by %s' % (name, first.get(name.lower())))
        seen = set()
        for name, _ in order:
            check(name not in seen, 'js_dom_ac.xml/nodejs_ac.xml: class %s twice' % name)
            seen.add(name)
        for root, f in ((roots['js_dom_ac.xml'], 'js_dom_ac.xml'), (roots['nodejs_ac.xml'], 'nodejs_ac.xml')):
            first = next((e for e in root.iter() if e.tag in ('class', 'method', 'member', 'nodeelement', 'parent')), None)
            check(first is None or first.tag == 'class', '%s: a member before the first class' % f)

    for f in failed:
        print(f)
    print('%d checks failed' % len(failed) if failed else 'all tables pass (%d bytes)' % total)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
