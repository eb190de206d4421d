#!/usr/bin/env bash
# The Brisk plug-in's briskdata element: 50,000 classes with two behaviours each, composed from the
# behaviour keeper (bench_briskcache write) and read back through the loader into the keeper and
# the alias resolver (bench_briskcache read), the read timed as a whole process against libxml2's
# parser over the same element (xmllint --noout, from libxml2-utils), side by side with hyperfine.
# Targets: the read at most 1.0 times xmllint and under 200 ms. Prints the build type, the load,
# each median and the ratio, and exits 1 when a target is missed.
#
#   bench/briskcache.sh [RUNS]        (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v xmllint >/dev/null || qm_bench_install libxml2-utils
qm_bench_build bench_briskcache
build=$QM_BENCH_BUILD
bench=$build/bin/bench_briskcache
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_briskcache_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
element=$work/briskdata.xml

"$bench" write "$element"
"$bench" read "$element"
echo "Build: ${build_type:-unknown}; $(nproc) cores; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "$bench read $element" \
  "xmllint --noout $element" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" <<'PY'
import json, statistics, sys
read, xmllint = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
ratio = read / xmllint
print('read through the loader: %.1f ms (median, the process from start to exit), xmllint --noout: %.1f ms, '
      'ratio %.2f (target at most 1.0, and under 200 ms)' % (read * 1000, xmllint * 1000, ratio))
sys.exit(0 if ratio <= 1.0 and read < 0.2 else 1)
PY
