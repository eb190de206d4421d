#!/usr/bin/env python3
"""Writes large synthetic Volt templates for the lexing benchmark (bench/volt_lex.sh), made by
repeating the Volt lexer tests' fixture templates (Volt constructs in HTML with script and style
blocks) with the names and numbers in each copy varied, so that no two copies are the same text:

    tools/data/volt_corpus.py OUT_FOLDER [--big-lines 20000] [--small 200] [--small-lines 500]

OUT_FOLDER/big.volt gets --big-lines lines, OUT_FOLDER/small/NNN.volt --small templates of
--small-lines lines each. Every file ends where no Volt construct, script or style element is
open, so that each is a whole template.
"""
import argparse
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(ROOT, 'tests', 'integration', 'raptorix', 'data')

NAMES = re.compile(r'\b(item|items|product|post|posts|user|page|category|categories|column|menu|site|totals)\b')
NUMBERS = re.compile(r'\b\d+\b')
OPENERS = re.compile(r'\{\{|\{%|\{#|<script\b|<style\b')
CLOSERS = {'{{': '}}', '{%': '%}', '{#': '#}', '<script': '</script>', '<style': '</style>'}


def fixtures():
    texts = []
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith('.volt'):
            with open(os.path.join(FIXTURES, name), encoding='utf-8') as f:
                texts.append(f.read())
    if not texts:
        raise SystemExit('volt_corpus.py: no fixture templates in ' + FIXTURES)
    return texts


def vary(text, n):
    """The text with its names suffixed and its numbers shifted by copy n."""
    text = NAMES.sub(lambda m: '%s%d' % (m.group(1), n), text)
    return NUMBERS.sub(lambda m: str(int(m.group(0)) + n % 97), text)


def closed_cut(lines, limit):
    """The largest count of lines up to limit after which nothing is open."""
    best, open_closer = 0, None
    for i, line in enumerate(lines[:limit]):
        pos = 0
        while True:
            if open_closer:
                end = line.find(open_closer, pos)
                if end < 0:
                    break
                pos, open_closer = end + len(open_closer), None
            else:
                m = OPENERS.search(line, pos)
                if not m:
                    break
                open_closer, pos = CLOSERS[m.group(0)], m.end()
        if open_closer is None:
            best = i + 1
    return best


def template(texts, start, count):
    """count lines (or a few less, to end closed) of copies of the fixtures from copy start on."""
    lines, n = [], start
    while len(lines) < count + 200:
        lines += vary(texts[n % len(texts)], n).splitlines(keepends=True)
        n += 1
    cut = closed_cut(lines, count)
    return ''.join(lines[:cut]), n


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('out')
    parser.add_argument('--big-lines', type=int, default=20000)
    parser.add_argument('--small', type=int, default=200)
    parser.add_argument('--small-lines', type=int, default=500)
    args = parser.parse_args()
    texts = fixtures()
    os.makedirs(os.path.join(args.out, 'small'), exist_ok=True)
    big, n = template(texts, 1, args.big_lines)
    with open(os.path.join(args.out, 'big.volt'), 'w', encoding='utf-8') as f:
        f.write(big)
    for k in range(args.small):
        small, n = template(texts, n, args.small_lines)
        with open(os.path.join(args.out, 'small', '%03d.volt' % k), 'w', encoding='utf-8') as f:
            f.write(small)


if __name__ == '__main__':
    main()
