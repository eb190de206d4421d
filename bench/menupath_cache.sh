#!/usr/bin/env bash
# The Drupal menu-path index in its project-file element "dplmenupath": 50,000 menu paths in
# 2,000 module files written through the menu-path store and its loader (bench_menupath_cache
# write: the store filled file by file as the parsers merge, then the loader's write of the
# project's entries as the project closes), and read back through the loader as a project opening
# reads it (bench_menupath_cache read), against libxml2's stream reader over the same element
# (xmllint --stream --noout, from libxml2-utils), each timed as a whole process, side by side
# with hyperfine. Targets: the read at most 1.0 times xmllint and under 200 ms; the write under
# 200 ms. Prints the build type, the load, each median and ratio, and exits 1 when a target is
# missed.
#
#   bench/menupath_cache.sh [RUNS]        (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v xmllint >/dev/null || qm_bench_install libxml2-utils
qm_bench_build bench_menupath_cache
build=$QM_BENCH_BUILD
bench=$build/bin/bench_menupath_cache
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_menupath_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
element=$work/dplmenupath.xml

"$bench" write "$element"
"$bench" read "$element"
echo "Build: ${build_type:-unknown}; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "$bench read $element" \
  "xmllint --stream --noout $element" >/dev/null
# The write as the project's close makes it, timed inside the process: the process also makes
# the 50,000 records first, which a close finds made.
for _ in $(seq "$runs"); do
  "$bench" write "$work/written.xml" | sed -n 's/.* in \([0-9.]*\) s$/\1/p' >>"$work/writes"
done
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" "$work/writes" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))['results']
read, xmllint = (statistics.median(r['times']) for r in results)
write = statistics.median(float(line) for line in open(sys.argv[2]) if line.strip())
ratio = read / xmllint
print('read through the loader: %.1f ms (median, the process from start to exit), xmllint --stream: %.1f ms, '
      'ratio %.2f (target at most 1.0, and under 200 ms)' % (read * 1000, xmllint * 1000, ratio))
print('write through the store and the loader: %.1f ms (median; target under 200 ms)' % (write * 1000))
sys.exit(0 if ratio <= 1.0 and read < 0.2 and write < 0.2 else 1)
PY
