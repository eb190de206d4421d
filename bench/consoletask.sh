#!/usr/bin/env bash
# Console tasks as Strata's "Execute Task" runs them, through the plug-in kit's console runner:
#   (a) the runner's processor time while the task's program sleeps 10 s (target: under 1 % of a
#       core: the reader waits in poll, it does not ask in a loop);
#   (b) a PHP task printing 100 MB of lines, every line through a counting sink into the real
#       output window (offscreen), against php writing the same to /dev/null, side by side with
#       hyperfine in one run (target: at most 2.0 times the raw run); and, for where the time goes,
#       the output window's own processor time for as many lines handed over without PHP.
# Prints the build type, the load, the figures and the ratio; exits 1 when a target is missed.
#
#   bench/consoletask.sh [RUNS]        (default 5)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
qm_bench_build bench_consoletask
build=$QM_BENCH_BUILD
bench=$build/bin/bench_consoletask
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_consoletask.XXXXXX)
trap 'rm -rf "$work"' EXIT
# About 100 MB: 1,100,000 lines of some 95 bytes.
cat >"$work/task.php" <<'PHP'
<?php
$tail = str_repeat('x', 86);
for ($i = 0; $i < 1100000; $i++) { echo sprintf('%07d ', $i), $tail, "\n"; }
PHP
echo "Build: ${build_type:-unknown}; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "task output: $(php "$work/task.php" | wc -c) bytes"
status=0

idle=$("$bench" idle 10)
echo "$idle"
percent=$(sed -n 's/.*, \([0-9.]*\) % of a core/\1/p' <<<"$idle")
awk -v p="$percent" 'BEGIN { exit !(p < 1.0) }' || { echo "idle: over 1 % of a core"; status=1; }

# Beside them, for where the time goes: the runner with the counting sink alone, and php into a
# pipe that cat empties.
hyperfine -N -r "$runs" -w 1 --export-json "$work/lines.json" \
  "$bench lines $work/task.php" \
  "sh -c 'exec php $work/task.php > /dev/null'" \
  "$bench count $work/task.php" \
  "sh -c 'php $work/task.php | cat > /dev/null'" >/dev/null
/usr/bin/python3 - "$work/lines.json" <<'PY' || status=1
import json, statistics, sys
ours, raw, count, cat = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print('100 MB of lines: runner into the output window %.0f ms, php > /dev/null %.0f ms, ratio %.2f (target at most 2.0)'
      % (ours * 1000, raw * 1000, ours / raw))
print('  the runner with the counting sink alone %.0f ms (ratio %.2f), php | cat > /dev/null %.0f ms (ratio %.2f)'
      % (count * 1000, count / raw, cat * 1000, cat / raw))
sys.exit(0 if ours <= 2.0 * raw else 1)
PY
# The window's own share, without PHP and the runner beside it: the same number of lines handed
# over from another thread in the runner's pieces.
"$bench" window 1100000 2>/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
