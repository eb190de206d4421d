#!/usr/bin/env bash
# What the benchmarks of a plug-in's consumers of a document's regions share: WordPress's files
# (Debian's package, unpacked by tools/common.sh) parsed through qmindex's parse path by PROGRAM,
# bare and with FLAG (the plug-in's consumers on every file), beside PHP's own tokeniser over the
# same PHP files (php with token_get_all), side by side with hyperfine, in turns. PROGRAM parses as
# qmindex does, on its default workers (one per processor the process may run on, up to four:
# taskset allows fewer) with its pool; the same on one worker runs beside it. Targets, on the
# default workers: the consumers add at most 10 % to the bare parse, and the parse with them takes
# at most 1.0 times PHP's tokenising. Prints the build type, the workers, the cores, the load, each
# median and ratio on both worker counts, and exits 1 when a target is missed on the default
# workers.
#
#   bench/parse_with_consumers.sh PROGRAM FLAG "WHAT THE FLAG ADDS" [RUNS]   (RUNS: default 9)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

program=$1
flag=$2
label=$3
runs=${4:-9}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v php >/dev/null || qm_bench_install php-cli
folder=$(qm_wordpress_folder)
qm_bench_build "$program"
build=$QM_BENCH_BUILD
bench=$build/bin/$program
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d "/tmp/qm_$program.XXXXXX")
trap 'rm -rf "$work"' EXIT
find "$folder" -name '*.php' -type f >"$work/files"
cat >"$work/tokens.php" <<'PHP'
<?php
$n = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $f) {
    $n += count(token_get_all(file_get_contents($f)));
}
echo $n, " tokens\n";
PHP

"$bench" "$folder"
"$bench" "$flag" "$folder" | tee "$work/line"
"$bench" --workers 1 "$flag" "$folder"
workers=$(sed -n 's/^\([0-9]*\) workers*;.*/\1/p' "$work/line")
echo "Build: ${build_type:-unknown}; $(wc -l <"$work/files") PHP files; $workers default workers; $(nproc) of $(nproc --all) cores usable; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
# In turns: each round runs every command once (a first round warms the caches and is not
# counted), so that a change of the machine's load meets all of them alike; the ratios are the
# medians of each round's own.
commands=("$bench $folder" "$bench $flag $folder" "php $work/tokens.php $work/files" \
  "$bench --workers 1 $folder" "$bench --workers 1 $flag $folder")
for round in $(seq 0 "$runs"); do
  hyperfine -N -r 1 --export-json "$work/round$round.json" "${commands[@]}" >/dev/null 2>"$work/errors" ||
    { cat "$work/errors" >&2; exit 1; }
done
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work" "$runs" "$label" "$workers" <<'PY'
import json, statistics, sys
work, runs, label, workers = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rounds = [[r['times'][0] for r in json.load(open('%s/round%d.json' % (work, i)))['results']] for i in range(1, runs + 1)]
bare, consumers, php, bare1, consumers1 = (statistics.median(column) for column in zip(*rounds))
def paired(a, b):
    return statistics.median(r[a] / r[b] for r in rounds)
added, added1 = paired(1, 0) - 1, paired(4, 3) - 1
ratio, ratio1 = paired(1, 2), paired(4, 2)
print("PHP's token_get_all over the PHP files: %.3f s (medians of %d rounds in turns; ratios the medians of each round's)"
      % (php, runs))
print('%s workers (the default): bare parse %.3f s, with %s %.3f s (%+.1f %%, target at most +10 %%); '
      'ratio with the consumers %.2f (target at most 1.0)' % (workers, bare, label, consumers, added * 100, ratio))
print('one worker: bare parse %.3f s, with %s %.3f s (%+.1f %%); ratio with the consumers %.2f'
      % (bare1, label, consumers1, added1 * 100, ratio1))
sys.exit(0 if added <= 0.10 and ratio <= 1.0 else 1)
PY
