#!/usr/bin/env bash
# Emberline completion latency and the loader's model scan over a generated site: a 5,000-line
# controller whose last lines end in "$this->", "$this->load->" and "$this->load->model('", 2,000
# model files in 40 folders below application/models, the framework's core file and its loader
# class. bench_ember_ac opens the site in the running host (offscreen) and times the Emberline
# handler at the three places (target: p99 under 20 ms); then the models getter's scan of the
# site (bench_ember_scan, 20 scans in one process) runs side by side with 20 runs of
# find application/models -name '*.php' under hyperfine (target: at most 1.5 times find). Prints
# the build type, the load, each figure and the ratio, and exits 1 when a target is missed.
#
#   bench/ember_ac.sh [RUNS]     (default 9)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/
# (bench_ember_ac runs in the tests' document host: a build given must have the tests, e.g. build/;
# the Release build made here has them).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-9}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
QM_BENCH_TESTS=ON qm_bench_build bench_ember_ac bench_ember_scan Emberline Editor Synx Projectory
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_ember_ac.XXXXXX)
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
write("system/core/Emberline.php", "<?php\n// The front of the framework.\n")
write("system/core/Loader.php", "<?php\nclass EM_Loader\n{\n" + "".join(
    "    public function %s($name = '', $params = null) {}\n" % m
    for m in ["library", "model", "view", "helper", "helpers", "plugin", "plugins", "lang", "config",
              "database", "dbutil", "dbforge", "file", "vars", "script", "language", "scaffolding"]) + "}\n")
write("application/config/autoload.php",
      "<?php\n$autoload['libraries'] = array('database', 'session', 'email');\n"
      "$autoload['model'] = array('Users_model' => 'users');\n")
for d in range(40):
    for m in range(50):
        write("application/models/group%02d/item%02d_model.php" % (d, m),
              "<?php\nclass Item%02d_model extends EM_Model\n{\n}\n" % m)
lines = ["<?php", "class Big extends Controller", "{"]
n = 0
while len(lines) < 4980:
    lines += ["    public function action%d($id = null)" % n, "    {",
              "        $this->load->model('group%02d/Item%02d_model', 'm%d');" % (n % 40, n % 50, n),
              "        $q = $this->db->get_where('items', array('id' => $id));",
              "        foreach ($q->result() as $row) {", "            echo $row->title;", "        }",
              "        $this->load->view('page%d');" % n, "    }"]
    n += 1
lines += ["    public function last()", "    {", "        $this->", "        $this->load->",
          "        $this->load->model('", "    }", "}", ""]
write("application/controllers/Big.php", "\n".join(lines))
write("site.qmpprj", '<?xml version="1.0" encoding="utf-8" ?>\r\n<project name="site"><settings></settings></project>')
PY
echo "Build: ${build_type:-unknown}; $(wc -l <"$site/application/controllers/Big.php") controller lines, $(find "$site/application/models" -name '*.php' | wc -l) models; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen HOME=$work/home "$build/bin/bench_ember_ac" "$site" >"$work/ac.out" 2>&1 || status=1
grep -E '^build:|^\$this|^nothing|^no |^the ' "$work/ac.out" || true

hyperfine -N -r "$runs" -w 1 --export-json "$work/times.json" \
  "$build/bin/bench_ember_scan $site 20" \
  "sh -c 'for i in \$(seq 20); do find $site/application/models -name \"*.php\" >/dev/null; done'" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" <<'PY' || status=1
import json, statistics, sys
scan, find = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print("model scan, 20 times: %.3f s; find, 20 runs: %.3f s; ratio %.2f (target at most 1.5)" % (scan, find, scan / find))
sys.exit(0 if scan / find <= 1.5 else 1)
PY
exit $status
