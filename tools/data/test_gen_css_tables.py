#!/usr/bin/env python3
"""The rules by which tools/data/gen_css_tables.py turns browser-compat-data's support statements
into the style-sheet table's browser names and "no" texts, on statements written here in the
data's own form."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_css_tables as g  # noqa: E402


def compat(**support):
    return {'support': support}


class SupportNames(unittest.TestCase):
    def test_browsers(self):
        cases = [
            ('IE 4 is written as the table\'s first version', compat(ie={'version_added': '4'}), 'display', None, ['ie6']),
            ('IE 5.5 rounds up to 6', compat(ie={'version_added': '5.5'}), 'x', None, ['ie6']),
            ('IE 9 as it is', compat(ie={'version_added': '9'}), 'x', None, ['ie9']),
            ('IE 10 and the 11 the reader does not add', compat(ie={'version_added': '10'}), 'x', None, ['ie10', 'ie11']),
            ('IE 11 alone', compat(ie={'version_added': '11'}), 'x', None, ['ie11']),
            ('the lowest of several statements', compat(ie=[{'version_added': '9'}, {'version_added': '7'}]), 'x', None, ['ie7']),
            ('unsupported and unknown', compat(ie={'version_added': False}, firefox={'version_added': None}), 'x', None, []),
            ('a removed feature is no support', compat(ie={'version_added': '6', 'version_removed': '10'}), 'x', None, []),
            ('behind a flag is no support', compat(chrome={'version_added': '50', 'flags': [{'type': 'preference'}]}), 'x', None, []),
            ('a preview is no release', compat(safari={'version_added': 'preview'}), 'x', None, []),
            ('"at most" versions count', compat(opera={'version_added': '≤12.1'}), 'x', None, ['op']),
            ('table order whatever the data\'s', compat(safari={'version_added': '3'}, chrome={'version_added': '1'},
                                                        firefox={'version_added': '1'}, opera={'version_added': '9'},
                                                        ie={'version_added': '8'}, edge={'version_added': '12'}),
             'x', None, ['ie8', 'op', 'ffx', 'chr', 'saf']),
            ('IE 10 before the others', compat(chrome={'version_added': '1'}, ie={'version_added': '10'}),
             'x', None, ['ie10', 'ie11', 'chr']),
            ('a prefixed statement is not the plain name', compat(chrome={'version_added': '4', 'prefix': '-webkit-'}), 'appearance', None, []),
            ('but is the prefixed name', compat(chrome={'version_added': '4', 'prefix': '-webkit-'}), '-webkit-appearance', 'appearance', ['chr']),
            ('the plain statement is not the prefixed name', compat(chrome={'version_added': '84'}), '-webkit-appearance', 'appearance', []),
            ('another name is that name', compat(ie={'version_added': '5.5', 'alternative_name': 'word-wrap'}), 'word-wrap', 'overflow-wrap', ['ie6']),
        ]
        for what, c, name, base, want in cases:
            with self.subTest(what):
                self.assertEqual(g.browsers(c, name, base), want)

    def test_no_texts(self):
        # The property's browsers as written: IE from 6, Firefox, Chrome.
        prop = ['ie6', 'ffx', 'chr']
        cases = [
            ('no entry of its own: nothing missing', 'flex', prop, None, ''),
            ('IE from 10: the earlier versions one by one', 'flex', prop,
             compat(ie={'version_added': '10'}, firefox={'version_added': '20'}, chrome={'version_added': '21'}), 'ie6ie7ie8ie9'),
            ('no IE and no Firefox', 'grid', prop, compat(chrome={'version_added': '57'}), 'ie6ie7ie8ie9ie10ie11ffx'),
            ('only browsers the property has', 'grid', ['chr'], compat(ie={'version_added': '10'}), 'chr'),
            ('inherit leaves out what the reader adds', 'inherit', prop,
             compat(ie={'version_added': '8'}, firefox={'version_added': '1'}, chrome={'version_added': '1'}), ''),
            ('inherit still names the rest', 'inherit', prop, compat(ie={'version_added': '9'}), 'ie8ffxchr'),
        ]
        for what, value, have, c, want in cases:
            with self.subTest(what):
                self.assertEqual(g.missing(value, have, c), want)

    def test_expanded_as_the_reader_does(self):
        self.assertEqual(g.expanded(['ie8', 'op']), ['ie8', 'ie9', 'ie10', 'ie11', 'op'])
        self.assertEqual(g.expanded(['ie10']), ['ie10'])
        self.assertEqual(g.expanded(['ie6'])[-1], 'ie11')


if __name__ == '__main__':
    unittest.main()
