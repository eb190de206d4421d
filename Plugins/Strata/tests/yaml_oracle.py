#!/usr/bin/env python3
"""The YAML lexer against PyYAML's scanner (Debian's python3-yaml).

1. A corpus generated here, in the part of YAML where the lexer's rules and YAML agree (plain
   scalars without "-", ":", "#" or quotes; no mapping inside a flow sequence or a flow value; no
   mapping in a block list item; no comment inside a flow collection): every character that
   yaml.scan puts in a mapping key, in the scalar of a block entry, in a flow indicator ("{", "}",
   "[", "]"), or (outside every token) from a "#" to the end of its line, must lie in a key,
   sequence, bracket or comment region of the lexer. Anything less fails.
2. The YAML files of Debian under /usr/share (read only): the agreement per class is printed, not
   asserted; the lexer reads a hyphenated key or a quoted "#" otherwise on purpose.

    yaml_oracle.py LEXDUMP [--seed N] [--documents N] [--no-debian]

LEXDUMP is the parser library's lexdump with the YAML lexer (lexdump --lang yaml FILE, which
Plugins/Strata/tests/yamldump runs).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

import yaml

CLASSES = ("key", "sequence", "bracket", "comment")
# The lexer's region names by the class they stand for.
REGION_CLASS = {
    "Yaml:Yaml MapKey": "key",
    "Yaml:Yaml Sequence": "sequence",
    "Yaml:Yaml Bracket": "bracket",
    "Yaml:Yaml Comment": "comment",
}

WORDS = ["name", "host", "port", "shop", "cache", "value", "alpha", "beta", "item", "list", "enabled",
         "true", "false", "null", "x", "y2", "a_b", "level", "debug", "mail", "example", "one", "two",
         "42", "3.14", "on", "utf8", "path", "web", "prod"]


def scalar(rng, allow_space=True):
    words = [rng.choice(WORDS) for _ in range(rng.choice([1, 1, 1, 2, 3]) if allow_space else 1)]
    return " ".join(words)


def key(rng):
    return rng.choice(WORDS[:22]) + rng.choice(["", "", "_x", "2"])


def comment(rng):
    return " # " + scalar(rng) if rng.random() < 0.2 else ""


def flow_sequence(rng, depth=0):
    items = []
    for _ in range(rng.randint(1, 4)):
        if depth < 2 and rng.random() < 0.2:
            items.append(flow_sequence(rng, depth + 1))
        else:
            items.append(scalar(rng))
    return "[" + ", ".join(items) + "]"


def flow_mapping(rng):
    entries = []
    for _ in range(rng.randint(1, 3)):
        value = flow_sequence(rng) if rng.random() < 0.3 else scalar(rng)
        entries.append(key(rng) + ": " + value)
    return "{" + ", ".join(entries) + "}"


def block_value(rng):
    r = rng.random()
    if r < 0.15:
        return flow_sequence(rng)
    if r < 0.25:
        return flow_mapping(rng)
    return scalar(rng)


def block_mapping(rng, indent, depth, lines):
    used = set()
    for _ in range(rng.randint(1, 5)):
        k = key(rng)
        if k in used:
            continue
        used.add(k)
        r = rng.random()
        pad = " " * indent
        if depth < 3 and r < 0.25:
            lines.append(pad + k + ":" + comment(rng))
            block_mapping(rng, indent + 2, depth + 1, lines)
        elif depth < 3 and r < 0.4:
            lines.append(pad + k + ":")
            block_sequence(rng, indent + 2, lines)
        else:
            lines.append(pad + k + ": " + block_value(rng) + comment(rng))
        if rng.random() < 0.1:
            lines.append(pad + "#" + comment(rng).lstrip(" #"))


def block_sequence(rng, indent, lines):
    for _ in range(rng.randint(1, 4)):
        r = rng.random()
        item = flow_sequence(rng) if r < 0.15 else flow_mapping(rng) if r < 0.25 else scalar(rng)
        lines.append(" " * indent + "- " + item + comment(rng))


def document(rng):
    lines = []
    if rng.random() < 0.2:
        lines.append("# " + scalar(rng))
    if rng.random() < 0.15:
        block_sequence(rng, 0, lines)
    else:
        block_mapping(rng, 0, 0, lines)
    return "\n".join(lines) + "\n"


def expected(text):
    """Offsets of the characters of each class as PyYAML reads the text."""
    tokens = list(yaml.scan(text, Loader=yaml.SafeLoader))
    out = {c: set() for c in CLASSES}
    inside = [False] * (len(text) + 1)
    for i, t in enumerate(tokens):
        for n in range(t.start_mark.index, t.end_mark.index):
            inside[n] = True
        nxt = tokens[i + 1] if i + 1 < len(tokens) else None
        if isinstance(t, yaml.KeyToken) and isinstance(nxt, yaml.ScalarToken):
            out["key"].update(range(nxt.start_mark.index, nxt.end_mark.index))
        if isinstance(t, yaml.BlockEntryToken) and isinstance(nxt, yaml.ScalarToken):
            out["sequence"].update(range(nxt.start_mark.index, nxt.end_mark.index))
        if isinstance(t, (yaml.FlowMappingStartToken, yaml.FlowMappingEndToken,
                          yaml.FlowSequenceStartToken, yaml.FlowSequenceEndToken)):
            out["bracket"].update(range(t.start_mark.index, t.end_mark.index))
    # A "#" outside every token, after a blank or at the start of a line, runs to the line's end
    # (its trailing blanks left out).
    n = 0
    while n < len(text):
        if text[n] == "#" and not inside[n] and (n == 0 or text[n - 1] in " \t\n"):
            end = text.find("\n", n)
            end = len(text) if end < 0 else end
            while end > n and text[end - 1] in " \t\r":
                end -= 1
            out["comment"].update(range(n, end))
            n = end
        n += 1
    return out


def lexed(lexdump, path, text):
    """Offsets of the characters of each class in the lexer's regions."""
    starts = [0]
    for n, ch in enumerate(text):
        if ch == "\n":
            starts.append(n + 1)
    dump = subprocess.run([lexdump, "--lang", "yaml", path], check=True, capture_output=True, text=True).stdout
    out = {c: set() for c in CLASSES}
    for line in dump.splitlines():
        span, name = line.split(" ", 1)
        a, b = span.split("-")
        (ay, ax), (by, bx) = (map(int, a.split(":")), map(int, b.split(":")))
        cls = REGION_CLASS.get(name)
        if cls and ay < len(starts):
            start = starts[ay] + ax
            end = starts[by] + bx if by < len(starts) else len(text)
            out[cls].update(range(start, end))
    return out


def compare(lexdump, text, path):
    want, got = expected(text), lexed(lexdump, path, text)
    return {c: (len(want[c] & got[c]), len(want[c]), sorted(want[c] - got[c])) for c in CLASSES}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lexdump")
    parser.add_argument("--seed", type=int, default=20270101)
    parser.add_argument("--documents", type=int, default=400)
    parser.add_argument("--no-debian", action="store_true")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    totals = {c: [0, 0] for c in CLASSES}
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qm_yaml_oracle") as folder:
        for i in range(args.documents):
            text = document(rng)
            path = os.path.join(folder, "doc%d.yml" % i)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            for c, (agree, want, missed) in compare(args.lexdump, text, path).items():
                totals[c][0] += agree
                totals[c][1] += want
                if missed and failures < 5:
                    failures += 1
                    n = missed[0]
                    print("document %d: %s character %d (%r) not in the lexer's %s region:\n%s"
                          % (i, c, n, text[n], c, text), file=sys.stderr)
    ok = True
    for c in CLASSES:
        agree, want = totals[c]
        print("generated corpus: %-8s %d of %d characters (%.1f %%)" % (c, agree, want, 100.0 * agree / max(want, 1)))
        ok = ok and agree == want and want > 0

    if not args.no_debian:
        files = []
        for root, _, names in os.walk("/usr/share"):
            files += [os.path.join(root, n) for n in names if n.endswith((".yml", ".yaml"))]
        debian = {c: [0, 0] for c in CLASSES}
        read = 0
        for path in sorted(files):
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                if "\r" in text or not text.strip():
                    continue
                result = compare(args.lexdump, text, path)
            except (OSError, UnicodeDecodeError, yaml.YAMLError, subprocess.CalledProcessError):
                continue
            read += 1
            for c, (agree, want, _) in result.items():
                debian[c][0] += agree
                debian[c][1] += want
        print("Debian's YAML files under /usr/share: %d read" % read)
        for c in CLASSES:
            agree, want = debian[c]
            print("  %-8s %d of %d characters (%.1f %%)" % (c, agree, want, 100.0 * agree / max(want, 1)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
