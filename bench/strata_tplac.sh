#!/usr/bin/env bash
# Strata template completion over a generated legacy project: 10,000 modules below
# apps/frontend/modules, each with an actions file of five actions assigning three template
# variables each and a template per action. bench_strata_tplac opens the project in the running
# host (offscreen), waits for its parse, opens one module's template and times the template
# handler (IsInContext and CollectItems) 1,000 times after "$" and after "$po" (target: p99 under
# 20 ms). Prints the build type, the load and each place's percentiles, and exits 1 when the
# target is missed.
#
#   bench/strata_tplac.sh
#
# QM_BENCH_BUILD_DIR names the build to measure (bench_strata_tplac runs in the tests' document
# host: a build given must have the tests, e.g. build/); by default a Release build with the tests
# in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

QM_BENCH_TESTS=ON qm_bench_build bench_strata_tplac Strata Editor Synx Projectory
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_strata_tplac.XXXXXX)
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
write("strata/VERSION", "1.4\n")
actions = ["index", "show", "edit", "update", "delete"]
for m in range(10000):
    module = "module%05d" % m
    body = ["<?php", "class %sActions extends stActions" % module, "{"]
    for a in actions:
        body += ["    public function execute%s(stWebRequest $request)" % a.capitalize(), "    {",
                 "        $this->post = PostPeer::retrieveByPk($request->getParameter('id'));",
                 "        $this->%sForm = new PostForm($this->post);" % a,
                 "        $this->pager%d = new stPager('Post', %d);" % (m % 7, 10 + m % 5), "    }", ""]
    body += ["}", ""]
    write("apps/frontend/modules/%s/actions/actions.class.php" % module, "\n".join(body))
    for a in actions:
        write("apps/frontend/modules/%s/templates/%sSuccess.php" % (module, a),
              "<h1><?php echo $post->getTitle() ?></h1>\n<?php echo $\n<?php echo $po\n")
write("site.qmpprj", '<?xml version="1.0" encoding="utf-8" ?>\r\n<project name="site"><settings></settings></project>')
PY
echo "Build: ${build_type:-unknown}; $(find "$site/apps" -name actions.class.php | wc -l) actions files; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen HOME=$work/home "$build/bin/bench_strata_tplac" "$site" >"$work/ac.out" 2>&1 || status=1
grep -E '^build:|^\$|^nothing|^no |^the ' "$work/ac.out" || { tail -20 "$work/ac.out"; status=1; }
exit $status
