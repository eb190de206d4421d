#!/usr/bin/env bash
# The Tortel project cache in its project-file element "torteldata": 50,000 names in 5,000 groups
# written through the cache manager from the two name stores (bench_tortel_cache write, as the
# project's close writes it) and read back through the manager as a project parse's start reads
# it (bench_tortel_cache read), against libxml2's parse of the same element (xmllint --noout, from
# libxml2-utils), each timed as a whole process, side by side with hyperfine. Targets: the read
# under 200 ms and at most 3 times xmllint. Prints the build type, the load, each median and the
# ratio, and exits 1 when a target is missed.
#
#   bench/project_cache.sh [RUNS]        (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v xmllint >/dev/null || qm_bench_install libxml2-utils
qm_bench_build bench_tortel_cache
build=$QM_BENCH_BUILD
bench=$build/bin/bench_tortel_cache
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_tortel_cache_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
element=$work/torteldata.xml

"$bench" write "$element"
"$bench" read "$element"
echo "Build: ${build_type:-unknown}; cores: $(nproc); load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "$bench read $element" \
  "xmllint --noout $element" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))['results']
read, xmllint = (statistics.median(r['times']) for r in results)
ratio = read / xmllint
print('read through the cache manager: %.1f ms (median, the process from start to exit), xmllint --noout: %.1f ms, '
      'ratio %.2f (targets under 200 ms and at most 3 times)' % (read * 1000, xmllint * 1000, ratio))
sys.exit(0 if ratio <= 3.0 and read < 0.2 else 1)
PY
