#!/usr/bin/env bash
# The Tortel project cache in its project-file element "torteldata", in the running program
# (offscreen, the program's own project manager and Tortel.so): a Tortel project's two stores given
# 50,000 names in 5,000 groups, written by the plug-in's cache manager into the project file (Save,
# as the project's close writes it) and read back (the element taken from the project manager,
# then Load, as a project parse's start reads it), after a close and a reopen whose own run must
# bring every name back. The read's median (in the program, RUNS times) against libxml2's parse of
# the same project file (xmllint --noout, from libxml2-utils, a whole process each time), the two
# timed in turns inside the bench; hyperfine times xmllint alone afterwards as a check of that
# figure. Targets: the read under 200 ms and at most 3 times xmllint. Prints the build type, the
# load, each median and the ratio, and exits 1 when a target is missed.
#
#   bench/project_cache.sh [RUNS]        (default 15)
#
# The program is the build in QM_BUILD_DIR (by default build/, which has the tests' support the
# running program needs).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v xmllint >/dev/null || qm_bench_install libxml2-utils
build=$QM_BUILD_DIR
qm_build --target bench_tortel_cache >/dev/null
bench=$build/bin/bench_tortel_cache
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_tortel_cache_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The program's start registers its file types with the desktop: in a home of the bench's own.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

echo "Build: ${build_type:-unknown}; cores: $(nproc); load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
figures=$("$bench" "$work" "$runs" | tail -n 1)
echo "$figures"
project=$work/site/site.qmpprj
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" "xmllint --noout $project" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" "$figures" <<'PY'
import json, statistics, sys
hyperfine = statistics.median(json.load(open(sys.argv[1]))['results'][0]['times']) * 1000
figures = dict(field.split('=') for field in sys.argv[2].split())
read, xmllint, write = (float(figures[k]) for k in ('read_ms', 'xmllint_ms', 'write_ms'))
ratio = read / xmllint
print('read through the project manager and the cache manager: %.1f ms (median, in the program), '
      'xmllint --noout over the project file (%s bytes) in turns with it: %.1f ms (median, the process from '
      'start to exit; hyperfine afterwards: %.1f ms), ratio %.2f (targets under 200 ms and at most 3 times); '
      'the write: %.1f ms' % (read, figures['file_bytes'], xmllint, hyperfine, ratio, write))
sys.exit(0 if ratio <= 3.0 and read < 200 else 1)
PY
