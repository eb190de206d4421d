#!/usr/bin/env python3
"""Writes Data/htmlcolors.xml and Data/htmlspecs.xml, the colour names and the character
entities the HTML tooltips and pickers recognise.

Colours: the CSS named colours of the npm package color-name (MIT), read from its index.js:
    npm pack color-name@1.1.4 && tar xzf color-name-1.1.4.tgz
    tools/data/gen_html_tables.py package/index.js Data
Entities: the 252 HTML 4.01 character entities of Python's html.entities (PSF licence), each
with the group of the HTML 4.01 entity set it belongs to: 1 Latin-1 (HTMLlat1), 2 symbols and
Greek letters (HTMLsymbol), 3 markup-significant and internationalisation characters
(HTMLspecial).
"""
import html.entities
import re
import sys
from xml.sax.saxutils import escape

# The code points of the HTMLspecial set; every other entity outside Latin-1 is in HTMLsymbol.
SPECIAL = {34, 38, 60, 62, 338, 339, 352, 353, 376, 710, 732, 8194, 8195, 8201, 8204, 8205, 8206,
           8207, 8211, 8212, 8216, 8217, 8218, 8220, 8221, 8222, 8224, 8225, 8240, 8249, 8250, 8364}


def group(code):
    if code in SPECIAL:
        return 3
    if 160 <= code <= 255:
        return 1
    return 2


def main(index_js, out_dir):
    source = open(index_js, encoding="utf-8").read()
    colors = re.findall(r'"([a-z]+)":\s*\[(\d+),\s*(\d+),\s*(\d+)\]', source)
    if len(colors) < 140:
        sys.exit("no colour list in " + index_js)
    with open(out_dir + "/htmlcolors.xml", "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n')
        for name, r, g, b in colors:
            f.write("  <color><text>%s</text><hex>%02X%02X%02X</hex></color>\n" % (name, int(r), int(g), int(b)))
        f.write("</root>\n")
    entities = sorted(html.entities.name2codepoint.items(), key=lambda item: (group(item[1]), item[1], item[0]))
    with open(out_dir + "/htmlspecs.xml", "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n')
        for name, code in entities:
            f.write("  <spec><text>%s</text><num>%d</num><group>%d</group></spec>\n" % (escape(name), code, group(code)))
        f.write("</root>\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
