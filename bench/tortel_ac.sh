#!/usr/bin/env bash
# Tortel completion latency over a generated project: a 5,000-line controller whose last lines end
# in "$this->", "$this->Email->", "$this->Post->" and "$this->Html->", 2,000 further controllers
# each declaring its helpers (a helper store of 2,000 groups), a model with behaviours, a view of
# the big controller, and the framework's classes the places name. bench_tortel_ac opens the
# project in the running host (offscreen) and times the handlers at the five places (target: p99
# under 20 ms). Prints the build type, the load and each figure, and exits 1 when a target is
# missed.
#
#   bench/tortel_ac.sh
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/
# (bench_tortel_ac runs in the tests' document host: a build given must have the tests, e.g. build/;
# the Release build made here has them).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

QM_BENCH_TESTS=ON qm_bench_build bench_tortel_ac Tortel Editor Synx Projectory
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_tortel_ac.XXXXXX)
trap 'rm -rf "$work"' EXIT
project=$work/site
/usr/bin/python3 - "$project" <<'PY'
import os, sys
root = sys.argv[1]
def write(rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
write("lib/Tortel/tortel.php", "<?php\n")
# The framework's classes the places name, as project classes the run puts into the code model.
def klass(name, methods):
    return "class %s\n{\n%s}\n" % (name, "".join("    public function %s($a = null) {}\n" % m for m in methods))
write("lib/Tortel/classes.php", "<?php\n" + klass("EmailComponent", ["send", "reset", "to", "subject"]) +
      klass("HtmlHelper", ["link", "image", "css", "script", "tag", "div"]) +
      klass("FormHelper", ["create", "end", "input"]) + klass("SessionHelper", ["flash"]) +
      klass("TreeBehavior", ["children", "moveUp"]) + klass("ContainableBehavior", ["contain"]))
write("app/Model/Post.php", "<?php\nclass Post extends AppModel\n{\n    var $actsAs = array('Tree', 'Containable');\n"
      "    function publish($id) {}\n}\n")
for d in range(2000):
    write("app/Controller/gen/Gen%04dController.php" % d,
          "<?php\nclass Gen%04dController extends AppController\n{\n    var $helpers = array('Html', 'Form', 'Gen%d');\n}\n" % (d, d))
lines = ["<?php", "class BigController extends AppController", "{",
         "    var $uses = array('Post');", "    var $components = array('Email', 'Session');",
         "    var $helpers = array('Html', 'Form');"]
n = 0
while len(lines) < 4980:
    lines += ["    public function action%d($id = null)" % n, "    {",
              "        $posts = $this->Post->find('all', array('conditions' => array('id' => $id)));",
              "        $this->set('posts', $posts);", "        foreach ($posts as $post) {",
              "            $this->Email->send($post['Post']['title']);", "        }", "    }"]
    n += 1
lines += ["    public function last()", "    {", "        $this->", "        $this->Email->", "        $this->Post->",
          "        $this->Html->", "    }", "}", ""]
write("app/Controller/BigController.php", "\n".join(lines))
write("app/View/Big/index.ctp", "<h1>Posts</h1>\n<?php foreach ($posts as $post): ?>\n"
      "<p><?php echo $this->Html->link($post['Post']['title'], '/'); ?></p>\n<?php endforeach; ?>\n<?php $this->Html-> ?>\n")
write("site.qmpprj", '<?xml version="1.0" encoding="utf-8" ?>\r\n<project name="site"><settings></settings></project>')
PY
echo "Build: ${build_type:-unknown}; $(wc -l <"$project/app/Controller/BigController.php") controller lines, $(find "$project/app/Controller" -name '*.php' | wc -l) controllers; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen HOME=$work/home "$build/bin/bench_tortel_ac" "$project" >"$work/ac.out" 2>&1 || status=1
grep -E '^build:|^helper|^\$this|^view|^nothing|^no |^the ' "$work/ac.out" || true
exit $status
