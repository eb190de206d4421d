#!/usr/bin/env bash
# The MVC navigator's case-blind path lookup: a four-component path whose every component is
# spelled on disk in another case than asked, in a tree of 50,000 entries per folder (made here),
# resolved by bench_resolvenocase against `find DIR -maxdepth 1 -iname NAME` run per component,
# side by side with hyperfine (target: at most 1.0 times). Prints the build type, the load, both
# medians and the ratio, and exits 1 when the target is missed.
#
#   bench/mvcnav.sh [RUNS]       (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
qm_bench_build bench_resolvenocase
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_mvcnav.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Each level holds 49,999 files and the folder (or, last, the file) the path goes through; the
# names around it share its letters so that a comparison cannot stop at the first character.
/usr/bin/python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
names = ["Protected", "Views", "SiteAdmin", "IndexPage.php"]
folder = root
for depth, name in enumerate(names):
    os.makedirs(folder, exist_ok=True)
    for i in range(49999):
        open(os.path.join(folder, "%s%05d%s" % (name[:4], i, name[4:])), "w").close()
    path = os.path.join(folder, name)
    if depth + 1 < len(names):
        os.mkdir(path)
    else:
        open(path, "w").close()
    folder = path
PY
asked="$work/tree/pROTECTED/vIEWS/sITEaDMIN/iNDEXpAGE.PHP"
expected="$work/tree/Protected/Views/SiteAdmin/IndexPage.php"
# find's road: each component looked up in the folder found for the one before.
cat > "$work/find.sh" <<SH
#!/bin/sh
d=$work/tree
for c in pROTECTED vIEWS sITEaDMIN iNDEXpAGE.PHP; do
  d=\$(find "\$d" -maxdepth 1 -iname "\$c" | head -n 1)
  [ -n "\$d" ] || exit 1
done
echo "\$d"
SH
chmod +x "$work/find.sh"
got=$("$build/bin/bench_resolvenocase" "$asked")
by_find=$("$work/find.sh")
if [ "$got" != "$expected" ] || [ "$by_find" != "$expected" ]; then
  echo "wrong answer: ResolveNoCase gave '$got', find gave '$by_find', expected '$expected'" >&2
  exit 1
fi
echo "Build: ${build_type:-unknown}; 4 components, 50,000 entries per folder; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "$build/bin/bench_resolvenocase $asked" "$work/find.sh" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" <<'PY'
import json, statistics, sys
ours, find = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print("ResolveNoCase: %.1f ms; find -iname per component: %.1f ms; ratio %.2f (target at most 1.0)"
      % (ours * 1000, find * 1000, ours / find))
sys.exit(0 if ours / find <= 1.0 else 1)
PY
