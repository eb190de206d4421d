#!/usr/bin/env python3
"""Writes Data/htmlcolors.xml and Data/htmlspecs.xml, the colour names and the character
entities the HTML tooltips and pickers recognise.

Colours: the CSS named colours of the npm package color-name (MIT), read from its index.js:
    npm pack color-name@1.1.4 && tar xzf color-name-1.1.4.tgz
    tools/data/gen_html_tables.py package/index.js Data
Entities: the 252 HTML 4.01 character entities of Python's html.entities (PSF licence), in the
five groups of the special-character picker: 1 the characters most often typed by hand (its main
grid, five rows of eight at most), 2 the other Latin-1 symbols ("ISO Symbols"), 3 mathematical
operators and arrows ("Math Symbols"), 4 Greek letters and symbols ("Greek Letters"), 5 the rest:
accented letters, punctuation, card suits ("Other Entities").
Pass "-" for the colour list to rewrite only the entity file.
"""
import html.entities
import re
import sys
from xml.sax.saxutils import escape

# The main grid, in the order a writer reaches for them: spaces and trade marks, currencies,
# quotes and dashes, then the fractions and a few marks of reference.
MAIN = ["nbsp", "copy", "reg", "trade", "euro", "pound", "yen", "cent",
        "quot", "amp", "lt", "gt", "laquo", "raquo", "lsquo", "rsquo",
        "ldquo", "rdquo", "sbquo", "bdquo", "lsaquo", "rsaquo", "ndash", "mdash",
        "bull", "hellip", "sect", "para", "deg", "plusmn", "times", "divide",
        "frac14", "frac12", "frac34", "dagger", "Dagger", "permil"]

# Greek capitals and small letters, and the three Greek symbols HTML 4.01 names.
GREEK = set(range(913, 938)) | set(range(945, 970)) | {977, 978, 982}
# The mathematical letter-like symbols, the function sign and the fraction slash sit with the
# operators: they are written in formulas.
MATH_EXTRA = {402, 8242, 8243, 8260, 8465, 8472, 8476, 8501, 8968, 8969, 8970, 8971, 9001, 9002}


def group(name, code):
    if name in MAIN:
        return 1
    if 160 <= code <= 191 or code in (215, 247):
        return 2
    if 8592 <= code <= 8703 or 8704 <= code <= 8959 or code in MATH_EXTRA:
        return 3
    if code in GREEK:
        return 4
    return 5


def sort_key(item):
    name, code = item
    g = group(name, code)
    return (g, MAIN.index(name) if g == 1 else code, name)


def main(index_js, out_dir):
    if index_js != "-":
        source = open(index_js, encoding="utf-8").read()
        colors = re.findall(r'"([a-z]+)":\s*\[(\d+),\s*(\d+),\s*(\d+)\]', source)
        if len(colors) < 140:
            sys.exit("no colour list in " + index_js)
        with open(out_dir + "/htmlcolors.xml", "w", encoding="utf-8", newline="\n") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n')
            for name, r, g, b in colors:
                f.write("  <color><text>%s</text><hex>%02X%02X%02X</hex></color>\n" % (name, int(r), int(g), int(b)))
            f.write("</root>\n")
    entities = sorted(html.entities.name2codepoint.items(), key=sort_key)
    if len(entities) != 252 or len(MAIN) > 40 or any(n not in html.entities.name2codepoint for n in MAIN):
        sys.exit("the HTML 4.01 entity list is not the one the groups were chosen for")
    with open(out_dir + "/htmlspecs.xml", "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n')
        for name, code in entities:
            f.write("  <spec><text>%s</text><num>%d</num><group>%d</group></spec>\n" % (escape(name), code, group(name, code)))
        f.write("</root>\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
