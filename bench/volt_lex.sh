#!/usr/bin/env bash
# Lexing Volt templates: Quillmere's Volt lexer inside its HTML lexer, through the real parser
# (bench_lex --lang volt), against pygments' Twig-in-HTML lexer (pygmentize -l html+twig, Debian's
# python3-pygments 2.14; pygments has no Volt lexer, and its Twig lexer reads the same delimiters),
# over a synthetic corpus made by tools/data/volt_corpus.py from the Volt lexer tests' fixtures: a
# 20,000-line template and 200 templates of 500 lines. Ours lexes the files one by one in one
# process; pygmentize gets each of the two sets in one run, the small templates joined on its
# standard input (one process per set: the fairest to it). Both are timed side by side by
# hyperfine in one run, from process start to exit. Prints the medians and the ratio of
# pygments' time to ours (the target is at least 10) and exits 1 below it; then the re-parse
# after one-character edits of the 20,000-line template (bench_lex --edit 200: its p99, target
# under 16 ms); then the full parse of the 20,000-line template with the Volt document's parts
# that read every full parse (its bracket parser and its code-area parser, bench_lex
# --components) against the bare lexer, the median of 9 runs each taken in turns (they add under
# 10 %: exits 1 over it).
#
#   bench/volt_lex.sh [RUNS]           (default 5)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}

# Set-up: pygments and hyperfine (only the benchmarks need them).
if [ ! -x /usr/bin/pygmentize ] || ! command -v hyperfine >/dev/null; then
  qm_bench_install python3-pygments hyperfine
fi
qm_bench_build bench_lex
lex=$QM_BENCH_BUILD/bin/bench_lex

work=$(mktemp -d /tmp/qm_voltlex.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$QM_ROOT/tools/data/volt_corpus.py" "$work"
bytes=$(cat "$work/big.volt" "$work"/small/*.volt | wc -c)

hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$work/times.json" \
  -n ours "$lex --lang volt $work/big.volt $work/small/*.volt" \
  -n pygments "/usr/bin/pygmentize -l html+twig -f raw -o /dev/null $work/big.volt && cat $work/small/*.volt | /usr/bin/pygmentize -l html+twig -f raw -o /dev/null" \
  >"$work/hyperfine.out"
"$lex" --lang volt "$work/big.volt" "$work"/small/*.volt

echo "corpus: 1 template of $(wc -l <"$work/big.volt") lines and $(ls "$work/small" | wc -l) of 500 lines, $bytes bytes"
ratio=$(python3 - "$work/times.json" <<'PY'
import json, sys
results = {r['command']: r for r in json.load(open(sys.argv[1]))['results']}
ours, pyg = results['ours']['median'], results['pygments']['median']
print('ours %.3f s, pygments %.3f s (medians of %d runs)' % (ours, pyg, len(results['ours']['times'])), file=sys.stderr)
print('%.2f' % (pyg / ours))
PY
)
echo "ratio pygments/ours (wall time, medians): $ratio (target at least 10)"
"$lex" --lang volt --edit 200 "$work/big.volt" | tail -1
for n in 1 2 3 4 5 6 7 8 9; do
  "$lex" --lang volt "$work/big.volt" | sed -n 's/.* lexed in \([0-9.]*\) s$/\1/p' >>"$work/bare.txt"
  "$lex" --lang volt --components "$work/big.volt" | sed -n 's/.* lexed in \([0-9.]*\) s with.*/\1/p' >>"$work/parts.txt"
done
parts_ratio=$(python3 - "$work/bare.txt" "$work/parts.txt" <<'PY'
import statistics, sys
bare, parts = (statistics.median(float(x) for x in open(p)) for p in sys.argv[1:3])
print('full parse of the 20,000-line template: bare %.5f s, with the bracket and code-area parsers %.5f s (medians of 9)' % (bare, parts), file=sys.stderr)
print('%.3f' % (parts / bare))
PY
)
echo "ratio with parts/bare: $parts_ratio (target under 1.10)"
echo "build: $QM_BENCH_BUILD, cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$ratio" -v p="$parts_ratio" 'BEGIN { exit !(r >= 10 && p < 1.10) }'
