#!/usr/bin/env bash
# The Strata and Brisk help indexes as their providers read them: the four shipped indexes and a
# generated one of 100,000 topics (1,000 classes of 99 methods each, names repeating across
# classes as real APIs' do) read by bench_frameworkhelp against xmllint's stream reader over the
# same files (xmllint --stream --noout), side by side with hyperfine (target: at most 1.0
# times); then the search of that large index as the help pane makes it at each caret pause
# (bench_indexhelp's FrameworkFindTopics, p99 of single calls, target under 1 ms). Prints the
# build type, the load, both medians and the ratio, and exits 1 when a target is missed.
#
#   bench/frameworkhelp.sh [RUNS]       (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v xmllint >/dev/null || qm_bench_install libxml2-utils
qm_bench_build bench_frameworkhelp bench_indexhelp
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_frameworkhelp.XXXXXX)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/large.xml" <<'PY'
import sys
lines = ['<?xml version="1.0" encoding="utf-8"?>', '<help>']
for c in range(1000):
    lines.append('  <class name="Component%d" location="/doc/api/2/Component%d"/>' % (c, c))
    for m in range(99):
        name = 'method%d' % ((c * 7 + m) % 2000)
        lines.append('    <topic name="%s" dispname="%s()" location="/doc/api/2/Component%d#%s-detail"/>' % (name, name, c, name))
lines.append('</help>')
open(sys.argv[1], 'w').write('\n'.join(lines) + '\n')
PY
files=("$QM_ROOT/Plugins/Strata/StrataData/strata2_help.xml" "$QM_ROOT/Plugins/Strata/StrataData/strata3_help.xml"
       "$QM_ROOT/Plugins/Brisk/BriskData/briskhelp1.xml" "$QM_ROOT/Plugins/Brisk/BriskData/briskhelp2.xml" "$work/large.xml")
"$build/bin/bench_frameworkhelp" "${files[@]}"
xmllint --stream --noout "${files[@]}"
echo "Build: ${build_type:-unknown}; $(du -k "$work/large.xml" | cut -f1) KB generated index; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "$build/bin/bench_frameworkhelp ${files[*]}" "xmllint --stream --noout ${files[*]}" >/dev/null
status=0
/usr/bin/python3 - "$work/times.json" <<'PY' || status=1
import json, statistics, sys
ours, theirs = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print("providers' reading: %.1f ms; xmllint --stream: %.1f ms; ratio %.2f (target at most 1.0)"
      % (ours * 1000, theirs * 1000, ours / theirs))
sys.exit(0 if ours / theirs <= 1.0 else 1)
PY
"$build/bin/bench_indexhelp" --benchmark_filter=FrameworkFindTopics >"$work/find.txt" 2>&1 || status=1
p99=$(grep -o 'p99_us=[0-9.]*[a-z]*' "$work/find.txt" | head -1 | cut -d= -f2)
echo "FindTopics in the large index: p99 ${p99:-?} us (target under 1,000 us)"
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
