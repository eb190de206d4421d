#!/usr/bin/env bash
# Lexing YAML: the Strata plug-in's YAML lexer through the real parser (bench_yamllex: the
# parser with the YAML states, every region counted, no colorizer) against pygments' YAML lexer
# (pygmentize -l yaml -f raw, Debian's python3-pygments 2.14), over two files: Debian's YAML
# files under /usr/share concatenated, and a generated file of 20,000 lines (keys, nested
# mappings, lists, flow collections, comments). Both are timed side by side by hyperfine in one
# run, from process start to exit, each tool given both files in one run of it. Prints the
# medians and the ratio of pygments' time to ours (the target is at least 10) and exits 1 below
# it; then the re-parse after one-character edits in the middle of the 20,000-line file
# (bench_yamllex --edit 400: its p99, target under 16 ms, exit 1 over it).
#
#   bench/yamllex.sh [RUNS]           (default 10)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-10}

# Set-up: pygments and hyperfine (only the benchmarks need them).
if [ ! -x /usr/bin/pygmentize ] || ! command -v hyperfine >/dev/null; then
  qm_bench_install python3-pygments hyperfine
fi
qm_bench_build bench_yamllex
lex=$QM_BENCH_BUILD/bin/bench_yamllex

work=$(mktemp -d /tmp/qm_yamllex.XXXXXX)
trap 'rm -rf "$work"' EXIT
find /usr/share \( -name '*.yml' -o -name '*.yaml' \) -type f -print0 | sort -z | xargs -0 -r cat >"$work/debian.yml"
python3 - "$work/big.yml" <<'PY'
import random, sys
rng = random.Random(20270101)
words = ["name", "host", "port", "cache", "value", "alpha", "beta", "enabled", "level", "path"]
lines = []
while len(lines) < 20000:
    section = rng.choice(words) + str(len(lines))
    lines.append("# " + section + " settings")
    lines.append(section + ":")
    for _ in range(rng.randint(3, 12)):
        r = rng.random()
        k = rng.choice(words)
        if r < 0.2:
            lines.append("  %s: [%s, %s, [%s]]" % (k, rng.choice(words), rng.randint(0, 99), rng.choice(words)))
        elif r < 0.35:
            lines.append("  %s: {a: %d, b: %s, c: [x, y]}" % (k, rng.randint(0, 9), rng.choice(words)))
        elif r < 0.55:
            lines.append("  %s:" % k)
            for _ in range(rng.randint(1, 4)):
                lines.append("    - %s %d  # item" % (rng.choice(words), rng.randint(0, 999)))
        else:
            lines.append("  %s: %s %d" % (k, rng.choice(words), rng.randint(0, 99999)))
open(sys.argv[1], "w").write("\n".join(lines[:20000]) + "\n")
PY
bytes=$(cat "$work/debian.yml" "$work/big.yml" | wc -c)

hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$work/times.json" \
  -n ours "$lex $work/debian.yml $work/big.yml" \
  -n pygments "/usr/bin/pygmentize -l yaml -f raw -o /dev/null $work/debian.yml && /usr/bin/pygmentize -l yaml -f raw -o /dev/null $work/big.yml" \
  >"$work/hyperfine.out"
"$lex" "$work/debian.yml" "$work/big.yml"

echo "corpus: Debian's YAML files ($(wc -l <"$work/debian.yml") lines) and a generated file of $(wc -l <"$work/big.yml") lines, $bytes bytes"
ratio=$(python3 - "$work/times.json" <<'PY'
import json, sys
results = {r['command']: r for r in json.load(open(sys.argv[1]))['results']}
ours, pyg = results['ours']['median'], results['pygments']['median']
print('ours %.4f s, pygments %.4f s (medians of %d runs)' % (ours, pyg, len(results['ours']['times'])), file=sys.stderr)
print('%.2f' % (pyg / ours))
PY
)
echo "ratio pygments/ours (wall time, medians): $ratio (target at least 10)"
edit_ok=0
"$lex" --edit 400 "$work/big.yml" | tail -1 || edit_ok=1
echo "build: $QM_BENCH_BUILD, cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$ratio" -v e="$edit_ok" 'BEGIN { exit !(r >= 10 && e == 0) }'
