#!/usr/bin/env bash
# Brisk completion over a generated site: protected/briskc.php, a components folder of 10,000
# files, and a controller whose last lines end in "'application.components." and "$this->".
# bench_briskpathac opens the site in the running host (offscreen) and times the path-alias
# handler's IsInContext and CollectItems at "application.components." (RUNS times, median), and
# the behaviour handler's at "$this->" with 50,000 classes in the plug-in's keeper (1,000 times,
# target p99 under 20 ms); hyperfine times find DIR -maxdepth 1 -mindepth 1 over the same folder
# (a whole process each run) in the same run. Prints the build type, the load, each figure and the
# path query's ratio to find (target at most 1.0), and exits 1 when a target is missed.
#
#   bench/briskpathac.sh [RUNS]     (default 20)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/
# (bench_briskpathac runs in the tests' document host: a build given must have the tests, e.g. build/;
# the Release build made here has them).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-20}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
QM_BENCH_TESTS=ON qm_bench_build bench_briskpathac Brisk Editor Synx Projectory
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_brisk_pathac.XXXXXX)
trap 'rm -rf "$work"' EXIT
site=$work/site
/usr/bin/python3 - "$site" <<'PY'
import os, sys
site = sys.argv[1]
def write(rel, text):
    path = os.path.join(site, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
write("protected/briskc.php", "<?php\n")
for i in range(10000):
    write("protected/components/Component%05d.php" % i, "<?php\n")
write("protected/components/StampBehavior.php",
      "<?php\nclass StampBehavior\n{\n    public function touch() {}\n    public function stampedAt() {}\n}\n")
write("protected/components/TrashBehavior.php",
      "<?php\nclass TrashBehavior\n{\n    public function softDelete() {}\n    public function restore() {}\n}\n")
lines = ["<?php", "class SiteController", "{"]
for n in range(200):
    lines += ["    public function action%d()" % n, "    {", "        $this->render('page%d');" % n, "    }"]
lines += ["    public function last()", "    {", "        $path = 'application.components.", "        $this->",
          "    }", "}", ""]
write("protected/controllers/SiteController.php", "\n".join(lines))
write("site.qmpprj", '<?xml version="1.0" encoding="utf-8" ?>\r\n<project name="site"><settings></settings></project>')
PY
folder=$site/protected/components
echo "Build: ${build_type:-unknown}; cores: $(nproc); $(find "$folder" -maxdepth 1 -mindepth 1 | wc -l) entries; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen HOME=$work/home "$build/bin/bench_briskpathac" "$site" "$runs" >"$work/ac.out" 2>&1 || status=1
grep -E '^build:|^\$this|^nothing|^no |^the |^path_ms' "$work/ac.out" || true
figures=$(grep '^path_ms=' "$work/ac.out" | tail -n 1 || true)
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" "find $folder -maxdepth 1 -mindepth 1" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" "$figures" <<'PY' || status=1
import json, statistics, sys
find = statistics.median(json.load(open(sys.argv[1]))['results'][0]['times']) * 1000
if not sys.argv[2]:
    print("no path figure")
    sys.exit(1)
figures = dict(field.split('=') for field in sys.argv[2].split())
path = float(figures['path_ms'])
print("application.components. over %s entries: %.2f ms (median, in the program); find -maxdepth 1: %.2f ms "
      "(median, the process from start to exit); ratio %.2f (target at most 1.0)"
      % (figures['items'], path, find, path / find))
sys.exit(0 if path / find <= 1.0 else 1)
PY
exit $status
