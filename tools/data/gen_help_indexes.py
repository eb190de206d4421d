#!/usr/bin/env python3
"""Writes the context-help indexes under Data/ContextHelp/ from public sources only.

php.xml: php-cli 8.2's Reflection (tools/data/php_reflection.php, the same dump as php_ac.xml),
  the functions, then the classes and interfaces with their methods; a function's or method's
  display text is its name, a space and its signature; pages by the PHP manual's public address
  scheme (function.str-replace.php, class.exception.php, exception.getmessage.php).
html401.xml, csshelp.xml, jshelp.xml: MDN's browser-compat-data 5.2.20 (Debian
  node-mdn-browser-compat-data, data.json): html.elements, css.properties and
  javascript.builtins with their mdn_url, linked under the source "developer.mozilla.org" by
  the path after the host.
jsobjects.xml: the same data's api.* interfaces and members ('Document.write'), each with its
  MDN page as its own location.
scsshlp.xml: the functions of Sass's built-in modules as the compiler (npm sass, pinned by
  tools/data/npm/package-lock.json) lists them (the dump gen_css_tables.py makes), qualified by
  their module ('map.get'), each with its module's page of the Sass documentation
  (https://sass-lang.com/documentation/modules/map/) as its own location.
mysql50.xml: the help topics of MariaDB 10.11 (the name and url columns of mysql.help_topic),
  read from a server the generator starts on a temporary data folder with mariadb-install-db on
  a private socket and stops again; each topic linked under the source "mariadb.com" by the
  path of its Knowledge Base page.
nodejshelp.xml: the API documentation of Node.js 18.20.4 (Debian nodejs-doc, api/all.json.gz),
  methods and properties by the object they belong to, each with its module's page on
  nodejs.org/api as its own location.

Inputs are unpacked Debian packages (nothing is installed):
    apt-get download php8.2-xml php8.2-mbstring php8.2-curl php8.2-mysql php8.2-intl \\
        php8.2-gd php8.2-zip php8.2-sqlite3 php8.2-bcmath libzip4 \\
        php-phpdocumentor-reflection-docblock nodejs-doc node-mdn-browser-compat-data
    for d in *.deb; do dpkg-deb -x "$d" unpacked; done
    apt-get download node-mdn-data node-css-tree node-less node-tslib   # for the Sass dump
    mkdir sass && cp tools/data/npm/package.json tools/data/npm/package-lock.json sass/
    (cd sass && npm ci --omit=optional --ignore-scripts)
    tools/data/gen_help_indexes.py unpacked sass
"""
import gzip
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deftable_xml import Table, require_package  # noqa: E402
from gen_keywords import ROOT  # noqa: E402
from gen_php_tables import reflect_php82, signature  # noqa: E402
from gen_js_tables import node_entries  # noqa: E402
from gen_css_tables import sources_dump  # noqa: E402
from mariadb_scratch import query_scratch_server  # noqa: E402

GENERATOR = 'gen_help_indexes.py'
MDN_HOST = 'developer.mozilla.org'
MDN_PREFIX = 'https://' + MDN_HOST


def manual_page(text):
    """The PHP manual's page name of a function, class or 'class.method': lower case, a
    method's leading underscores dropped (exception.construct.php), "_" and a namespace's
    backslash as "-"."""
    owner, dot, member = text.rpartition('.')
    if dot:
        text = owner + '.' + member.lstrip('_')
    return text.lower().replace('_', '-').replace('\\', '-') + '.php'


def write_php(data, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'php'), ('dispname', 'www.php.net'))
    # Topics outside any class come before the first class: the reader keeps a class as the
    # prefix of every topic after it.
    for f in data['functions']:
        t.open('topic', ('name', f['name']), ('dispname', signature(f['name'] + ' ', f)))
        t.empty('link', ('name', 'php'), ('location', 'function.' + manual_page(f['name'])))
        t.close('topic')
    for c in data['classes']:
        kind = 'interface' if c['kind'] == 'interface' else 'class'
        t.open(kind, ('name', c['name']))
        t.empty('link', ('name', 'php'), ('location', 'class.' + manual_page(c['name'])))
        for m in c['methods']:
            t.open('topic', ('name', m['name']), ('dispname', signature(m['name'] + ' ', m)))
            t.empty('link', ('name', 'php'), ('location', manual_page(c['name'] + '.' + m['name'])))
            t.close('topic')
        t.close(kind)
    t.write(path)


def mdn_path(node):
    url = node.get('__compat', {}).get('mdn_url', '')
    return url[len(MDN_PREFIX):] if url.startswith(MDN_PREFIX + '/') else ''


def write_mdn_topics(features, path, display=lambda name: name):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'mdn'), ('dispname', MDN_HOST))
    for name in sorted(features, key=str.lower):
        location = mdn_path(features[name])
        if name.startswith('__') or not location:
            continue
        t.open('topic', ('name', name), ('dispname', display(name)))
        t.empty('link', ('name', 'mdn'), ('location', location))
        t.close('topic')
    t.write(path)


def js_members(builtins):
    """(object, member, MDN path) of every JavaScript built-in's member with a page of its own;
    the members that live on the prototype are asked of node itself."""
    pairs = [(obj, member) for obj, node in builtins.items() if isinstance(node, dict)
             for member in node if not member.startswith(('__', '@@')) and member != obj]
    probe = ('const pairs = JSON.parse(process.argv[1]); console.log(JSON.stringify(pairs.map(([o, m]) => {'
             ' const g = globalThis[o]; return !!(g && g.prototype && Object.prototype.hasOwnProperty.call(g.prototype, m)'
             ' && !Object.prototype.hasOwnProperty.call(g, m)); })));')
    on_prototype = json.loads(subprocess.run(['node', '-e', probe, json.dumps(pairs)], check=True,
                                             capture_output=True, text=True).stdout)
    out = []
    for (obj, member), proto in zip(pairs, on_prototype):
        location = mdn_path(builtins[obj][member])
        if location:
            out.append((obj, member, location, proto))
    return out


def write_js(builtins, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'mdn'), ('dispname', MDN_HOST))
    for obj in sorted(builtins, key=str.lower):
        location = mdn_path(builtins[obj])
        if location:
            t.open('topic', ('name', obj), ('dispname', obj))
            t.empty('link', ('name', 'mdn'), ('location', location))
            t.close('topic')
    for obj, member, location, proto in sorted(js_members(builtins), key=lambda e: (e[0].lower(), e[1].lower())):
        t.open('topic', ('name', member), ('dispname', obj + ('.prototype.' if proto else '.') + member))
        t.empty('link', ('name', 'mdn'), ('location', location))
        t.close('topic')
    t.write(path)


def write_js_objects(api, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'mdn'), ('dispname', MDN_HOST))
    for iface in sorted(api, key=str.lower):
        node = api[iface]
        location = mdn_path(node)
        if location:
            t.empty('topic', ('name', iface), ('dispname', iface), ('location', MDN_PREFIX + location))
        for member in sorted(node, key=str.lower):
            if member.startswith('__') or member == iface or not isinstance(node[member], dict):
                continue
            location = mdn_path(node[member])
            if location:
                t.empty('topic', ('name', member), ('dispname', iface + '.' + member),
                        ('location', MDN_PREFIX + location))
    t.write(path)


def node_modules(api):
    """The object name of each API entry's owner to the page (module) that documents it."""
    pages = {}
    for module in api.get('modules', []) + api.get('globals', []):
        page = module.get('source', '').rsplit('/', 1)[-1].replace('.md', '.html')
        if not page:
            continue
        for e in node_entries(module):
            pages.setdefault(e['owner'], page)
    return pages


def write_nodejs(api, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'nodejs'), ('dispname', 'nodejs.org'))
    pages = node_modules(api)
    seen = set()
    for e in sorted(node_entries(api), key=lambda e: (e['owner'].lower(), e['name'].lower())):
        key = (e['owner'], e['name'])
        page = pages.get(e['owner'])
        if key in seen or not page:
            continue
        seen.add(key)
        t.empty('topic', ('name', e['name']), ('dispname', e['owner'] + '.' + e['name']),
                ('location', 'https://nodejs.org/docs/latest-v18.x/api/' + page))
    t.write(path)


def mariadb_help_topics():
    """(name, url) of every row of mysql.help_topic of a MariaDB 10.11 server of our own."""
    (lines,), _ = query_scratch_server(['SELECT name, url FROM mysql.help_topic ORDER BY help_topic_id'],
                                       prefix='qm_help_mariadb_')
    return [tuple(line.split('\t', 1)) for line in lines if '\t' in line]


def write_mysql(topics, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'kb'), ('dispname', 'mariadb.com'))
    prefix = 'https://mariadb.com'
    for name, url in sorted(topics, key=lambda e: e[0].lower()):
        if not url.startswith(prefix + '/'):
            continue
        t.open('topic', ('name', name), ('dispname', name))
        t.empty('link', ('name', 'kb'), ('location', url[len(prefix):]))
        t.close('topic')
    t.write(path)


def write_scss(sass, path):
    t = Table(GENERATOR)
    t.empty('root', ('name', 'sass'), ('dispname', 'sass-lang.com'))
    for module in sorted(sass['modules']):
        for function in sorted(sass['modules'][module]):
            t.empty('topic', ('name', module + '.' + function), ('dispname', module + '.' + function),
                    ('location', 'https://sass-lang.com/documentation/modules/%s/' % module))
    t.write(path)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    unpacked, sass_dir = argv[1], argv[2]
    require_package(unpacked, 'nodejs-doc', '18.20.4')
    require_package(unpacked, 'node-mdn-browser-compat-data', '5.2.20')
    out = os.path.join(ROOT, 'Data', 'ContextHelp')
    os.makedirs(out, exist_ok=True)

    write_php(reflect_php82(unpacked), os.path.join(out, 'php.xml'))

    bcd_file = os.path.join(unpacked, 'usr', 'share', 'nodejs', '@mdn', 'browser-compat-data', 'data.json')
    with open(bcd_file, encoding='utf-8') as f:
        bcd = json.load(f)
    write_mdn_topics(bcd['html']['elements'], os.path.join(out, 'html401.xml'))
    write_mdn_topics(bcd['css']['properties'], os.path.join(out, 'csshelp.xml'))
    write_js(bcd['javascript']['builtins'], os.path.join(out, 'jshelp.xml'))
    write_js_objects(bcd['api'], os.path.join(out, 'jsobjects.xml'))

    write_scss(sources_dump(unpacked, sass_dir)['sass'], os.path.join(out, 'scsshlp.xml'))
    write_mysql(mariadb_help_topics(), os.path.join(out, 'mysql50.xml'))

    with gzip.open(os.path.join(unpacked, 'usr', 'share', 'doc', 'nodejs', 'api', 'all.json.gz'), 'rt',
                   encoding='utf-8') as f:
        write_nodejs(json.load(f), os.path.join(out, 'nodejshelp.xml'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
