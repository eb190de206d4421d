#!/usr/bin/env python3
"""Checks the generated completion tables in Data/ (or the folder given): every file is
well-formed XML, and facts the completion relies on hold, read the way the program's readers
read them (classes do not nest, members go to the last class, parameters are counted inside
each function). Prints one line per failed check and exits non-zero when one failed.

    tools/data/check_deftables.py [Data folder]
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FILES = ['php_ac.xml', 'phpdoc_ac.xml', 'js_ac.xml', 'jsdeftypes_ac.xml', 'dhtml_ac.xml',
         'js_dom_ac.xml', 'nodejs_ac.xml', 'css_ac.xml', 'html.xml', 'scssac.xml', 'lessac.xml']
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


BROWSERS = {'ie6', 'ie7', 'ie8', 'ie9', 'ie10', 'ie11', 'op', 'ffx', 'chr', 'saf'}
IE_LATER = {'ie6': 5, 'ie7': 4, 'ie8': 3, 'ie9': 2}


def css_tables(path):
    """(properties, pseudo-classes, keys, tags, browser runs) as the style-sheet reader builds
    them from start and end tags: a property's values and browsers are those read since its
    start, the first property of a name wins, a pseudo-class or key takes the browsers read
    since it started, an IE entry of 6 to 9 is followed by the later versions up to 11, and
    "inherit" gets "ie6ie7" added to its "no" text. Browser runs are the browsers written for
    each entry, as the file has them."""
    props, pseudo, keys, tags, runs = {}, [], [], [], []
    name, values, browsers, written = '', [], [], []
    for event, el in ET.iterparse(path, events=('start', 'end')):
        tag, n = el.tag, el.get('name', '')
        if event == 'start':
            if tag == 'attribute':
                name, values, browsers, written = n, [], [], []
            elif tag == 'value':
                values.append((n, el.get('no', '') + ('ie6ie7' if n == 'inherit' else '')))
            elif tag in ('pseudoclass', 'key'):
                (pseudo if tag == 'pseudoclass' else keys).append((n, []))
                browsers, written = [], []
            elif tag == 'browser':
                written.append(n)
                browsers.append(n)
                later = IE_LATER.get(n, 0)
                browsers.extend('ie%d' % v for v in range(12 - later, 12))
            elif tag == 'tag':
                tags.append(n)
        elif tag == 'attribute':
            props.setdefault(name, (browsers, values))
            runs.append((tag, name, written))
        elif tag in ('pseudoclass', 'key'):
            entries = pseudo if tag == 'pseudoclass' else keys
            entries[-1] = (entries[-1][0], browsers)
            runs.append((tag, entries[-1][0], written))
    return props, pseudo, keys, tags, runs


def check_css(roots, data, check):
    props, pseudo, keys, _, runs = css_tables(os.path.join(data, 'css_ac.xml'))
    display = props.get('display', ([], []))
    check('flex' in [v for v, _ in display[1]], 'css_ac.xml: display does not offer flex')
    check(len(props.get('border-top-color', ([], []))[0]) >= 4, 'css_ac.xml: border-top-color lists fewer than four browsers')
    check('hover' in [p for p, _ in pseudo], 'css_ac.xml: hover is no pseudo-class')
    check('media' in [k for k, _ in keys], 'css_ac.xml: media is no key')
    check('red' in [v for v, _ in props.get('color', ([], []))[1]], 'css_ac.xml: color does not offer red')
    names = [e.get('name', '') for e in roots['css_ac.xml'].iter('attribute')]
    check(len(names) == len(set(names)), 'css_ac.xml: a property twice (the reader keeps only the first)')
    for n in names:
        # The reader looks properties up by the lower-cased name.
        check(n == n.lower(), 'css_ac.xml: property %s is not in lower case' % n)
    for n, _ in pseudo + keys:
        check(n and n[0] not in ':@' and not n.endswith(')'),
              'css_ac.xml: %s is not written as the word the tooltip looks up' % n)
    for what, n, written in runs:
        check(set(written) <= BROWSERS, 'css_ac.xml: %s %s has browsers %s' % (what, n, written))
        # As the reader holds them, the IE versions run from the first one to 11: one of ie6 to
        # ie9 alone (the reader adds the rest), from ie10 on each written out.
        ies = []
        for b in written:
            if b.startswith('ie'):
                ies.append(b)
                ies.extend('ie%d' % v for v in range(12 - IE_LATER.get(b, 0), 12))
        first = int(ies[0][2:]) if ies else 0
        check(not ies or ies == ['ie%d' % v for v in range(first, 12)],
              'css_ac.xml: %s %s has the IE versions %s' % (what, n, written))
    for n, (browsers, values) in props.items():
        for v, no in values:
            rest = no
            for b in sorted(BROWSERS, key=len, reverse=True):
                rest = rest.replace(b, '')
            check(rest == '', 'css_ac.xml: %s: %s has a "no" text %r of unknown browsers' % (n, v, no))
    # Browsers outside an entry are dropped by the reader: the table writes none.
    top = [e.tag for e in roots['css_ac.xml']]
    check(set(top) <= {'attribute', 'pseudoclass', 'key'}, 'css_ac.xml: elements %s at the top' % (set(top) - {'attribute', 'pseudoclass', 'key'}))

    html = roots['html.xml']
    check(html.tag == 'root', 'html.xml: the document element is not root')
    tags = [e.get('name', '') for e in html if e.tag == 'tag']
    for n in ('div', 'input', 'html', 'body'):
        check(n in tags, 'html.xml: no tag %s' % n)
    # No tag, attribute or value holds a double quote.
    check(not any('"' in e.get('name', '') for e in html.iter()), 'html.xml: a name with a double quote')
    # What a tag may hold, as the HTML tables read it: its refs, then the members of its groups.
    groups = {g.get('name'): [r.get('name') for r in g if r.tag == 'ref'] for g in html if g.tag == 'group'}
    tag_el = {e.get('name'): e for e in html if e.tag == 'tag'}

    def allowed(tag):
        el = tag_el.get(tag)
        names = [r.get('name') for r in el if r.tag == 'ref'] if el is not None else []
        for g in (el if el is not None else []):
            if g.tag == 'groupref':
                names += groups.get(g.get('name'), [])
        return names
    check('span' in allowed('p') and 'div' not in allowed('p'), 'html.xml: p must hold span and not div')
    check('li' in allowed('ul') and 'div' in allowed('div'), 'html.xml: ul must hold li, div must hold div')
    check(bool(groups.get('flow')), 'html.xml: no flow group')
    check(tag_el.get('html') is not None and [r.get('name') for r in tag_el['html'] if r.tag == 'ref'],
          'html.xml: html holds nothing (the root list would be html alone)')
    types = [v.get('name') for a in tag_el['input'] if a.tag == 'attr' and a.get('name') == 'type' for v in a]
    check('checkbox' in types, 'html.xml: input type does not offer checkbox')
    check(any(e.tag == 'event' and e.get('name') == 'onclick' for e in html), 'html.xml: no onclick event')

    for f, function, rule in (('scssac.xml', 'map-get', '@use'), ('lessac.xml', 'darken', '@plugin')):
        root = roots[f]
        # The bundles read "/root/function/@name" and "/root/atrule/@name": direct children only.
        check(root.tag == 'root', '%s: the document element is not root' % f)
        functions = [e.get('name', '') for e in root if e.tag == 'function']
        rules = [e.get('name', '') for e in root if e.tag == 'atrule']
        check(function in functions, '%s: no function %s' % (f, function))
        check(rule in rules and '@media' in rules, '%s: no at-rule %s or @media' % (f, rule))
        check(all(r.startswith('@') for r in rules), '%s: an at-rule without its at sign' % f)
        check(len(functions) == len(set(functions)), '%s: a function twice' % f)


# The context-help indexes (Data/ContextHelp/) and the web source each declares.
HELP_FILES = {'php.xml': 'www.php.net', 'html401.xml': 'developer.mozilla.org',
              'csshelp.xml': 'developer.mozilla.org', 'jshelp.xml': 'developer.mozilla.org',
              'jsobjects.xml': 'developer.mozilla.org', 'nodejshelp.xml': 'nodejs.org',
              'scsshlp.xml': 'sass-lang.com', 'mysql50.xml': 'mariadb.com'}


def help_topics(root):
    """(display text, own location, {link name: location}) by lower-cased name, read as the help
    reader reads an index: a class stays the prefix of every topic after it, end tags or not."""
    topics, current_class = {}, ''
    current = None
    for e in root.iter():
        name = e.get('name', '')
        if e.tag in ('class', 'interface'):
            current_class = name
            current = (name + ' ' + e.tag, e.get('location', ''), {})
        elif e.tag == 'topic':
            disp = e.get('dispname', '')
            current = (current_class + '::' + disp if current_class else disp, e.get('location', ''), {})
        elif e.tag == 'link':
            if current is not None:
                current[2].setdefault(name, e.get('location', ''))
            continue
        else:
            continue
        topics.setdefault(name.lower(), []).append(current)
    return topics


def check_help(data, check):
    indexes = {}
    for f, host in HELP_FILES.items():
        try:
            root = ET.parse(os.path.join(data, 'ContextHelp', f)).getroot()
        except (OSError, ET.ParseError) as e:
            check(False, 'ContextHelp/%s: %s' % (f, e))
            continue
        sources = {}
        for r in root.iter('root'):
            sources.setdefault(r.get('dispname', ''), r.get('name', ''))
        check(host in sources, 'ContextHelp/%s: does not declare the source %s' % (f, host))
        indexes[f] = (help_topics(root), sources.get(host, ''))
        # Every address a provider makes is https: an own location as it stands, a link on the
        # declared site after its host.
        for entries in indexes[f][0].values():
            for disp, own, links in entries:
                check(not own or own.startswith('https://'), 'ContextHelp/%s: %s has the address %s' % (f, disp, own))
                link = links.get(sources.get(host, ''), '')
                # A site's link is a path below its host (the PHP manual's a page name
                # below "/manual/en/"), so the address stays on that https site.
                check(not link or (re.fullmatch(r'[a-z0-9.-]+\.php', link) if host == 'www.php.net'
                                   else link.startswith('/docs/')),
                      'ContextHelp/%s: %s links %s' % (f, disp, link))
    if len(indexes) != len(HELP_FILES):
        return

    def find(f, word, disp_start):
        topics, source = indexes[f]
        return [(own, links.get(source, '')) for disp, own, links in topics.get(word, [])
                if disp == disp_start or disp.startswith(disp_start + ' ')]

    check(('', 'function.strlen.php') in find('php.xml', 'strlen', 'strlen'), 'php.xml: strlen does not link function.strlen.php')
    check(('', 'class.exception.php') in find('php.xml', 'exception', 'Exception class'), 'php.xml: no Exception class')
    check(('', 'exception.getmessage.php') in find('php.xml', 'getmessage', 'Exception::getMessage'),
          'php.xml: Exception::getMessage is not under the Exception class')
    check(('', '/docs/Web/HTML/Element/div') in find('html401.xml', 'div', 'div'), 'html401.xml: div does not link its MDN page')
    check(('', '/docs/Web/CSS/color') in find('csshelp.xml', 'color', 'color'), 'csshelp.xml: color does not link its MDN page')
    check(find('jshelp.xml', 'map', 'Array.prototype.map'), 'jshelp.xml: no Array.prototype.map')
    check(('https://developer.mozilla.org/docs/Web/API/Document/write', '') in find('jsobjects.xml', 'write', 'Document.write'),
          'jsobjects.xml: Document.write does not link its MDN page')
    check(find('nodejshelp.xml', 'readfile', 'fs.readFile'), 'nodejshelp.xml: no fs.readFile')
    check(sum(map(len, indexes['php.xml'][0].values())) > 3000, 'php.xml: fewer than 3000 topics')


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

        check_css(roots, data, check)
    check_help(data, check)

    for f in failed:
        print(f)
    print('%d checks failed' % len(failed) if failed else 'all tables pass (%d bytes)' % total)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
