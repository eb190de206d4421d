#!/usr/bin/env bash
# The full project parse of a large Emberline-style site: Debian's /usr/share/php copied below a
# fixture site root beside generated controllers and models (load_class assignments, loader calls,
# plain methods), parsed through qmindex's parse path (bench_project_parse), bare and with the
# Emberline plug-in's class-loading parser on every file, and with the Tortel plug-in's components
# parser on every file (bench_tortel_parse), beside PHP's own tokeniser over the same files (php
# with token_get_all), side by side with hyperfine, in turns. The benches parse as qmindex does, on
# its default workers (one per processor the process may run on, up to four) with its pool; the same
# on one worker runs beside it. Targets, on the default workers: each plug-in's parser adds at most
# 10 % to the bare parse, and the parse stays ahead of PHP's tokenising (at most 1.0 of it). Prints
# the build type, the workers, the cores, the load, each median and the ratios on both worker
# counts, and exits 1 when a target is missed on the default workers.
#
#   bench/project_parse.sh [RUNS] [CONTROLLERS]     (defaults 9 and 3000)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-9}
controllers=${2:-3000}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v php >/dev/null || qm_bench_install php-cli
qm_bench_build bench_project_parse bench_tortel_parse
build=$QM_BENCH_BUILD
bench=$build/bin/bench_project_parse
tortel=$build/bin/bench_tortel_parse
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_project_parse.XXXXXX)
trap 'rm -rf "$work"' EXIT
site=$work/site
mkdir -p "$site/system/core" "$site/system/libraries" "$site/application/controllers" "$site/application/models"
printf '<?php\n// The front of the framework.\n' >"$site/system/core/Emberline.php"
[ -d /usr/share/php ] && cp -r /usr/share/php "$site/system/libraries/debian"
/usr/bin/python3 - "$site" "$controllers" <<'PY'
import os, sys
site, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    lines = ["<?php", "class Controller%d extends EM_Controller" % i, "{"]
    lines += ["    private $cache%d = array();" % k for k in range(3)]
    lines += ["    public function __construct()", "    {", "        parent::__construct();",
              "        $this->bench%d =& load_class('Benchmark', 'core');" % i,
              "        $this->uri =& load_class('URI', 'core');",
              "        $BM =& load_class('Timer', 'core');",
              "        $this->load->library('session');",
              "        $this->load->model('Model%d');" % i, "    }"]
    for m in range(8):
        lines += ["    public function action%d($id = null)" % m, "    {",
                  "        $rows = $this->db->get_where('items', array('id' => $id))->result();",
                  "        foreach ($rows as $row) {", "            $this->out%d = new Item%d($row);" % (m, m),
                  "            echo htmlspecialchars($row->title), \"\\n\";", "        }",
                  "        $this->load->view('page%d', array('rows' => $rows));" % m, "    }"]
    lines += ["}", ""]
    with open(os.path.join(site, "application/controllers/Controller%d.php" % i), "w") as f:
        f.write("\n".join(lines))
    with open(os.path.join(site, "application/models/Model%d.php" % i), "w") as f:
        f.write("<?php\nclass Model%d extends EM_Model\n{\n    public function find($id)\n    {\n"
                "        $this->cache =& load_class('Cache', 'libraries');\n"
                "        return $this->db->where('id', $id)->get('items')->row();\n    }\n}\n" % i)
PY
find "$site" -name '*.php' -type f >"$work/files"
cat >"$work/tokens.php" <<'PHP'
<?php
$n = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $f) {
    $n += count(token_get_all(file_get_contents($f)));
}
echo $n, " tokens\n";
PHP

"$bench" "$site" | tee "$work/line"
"$bench" --emberline "$site"
"$tortel" --tortel "$site"
workers=$(sed -n 's/^\([0-9]*\) workers*;.*/\1/p' "$work/line")
echo "Build: ${build_type:-unknown}; $(wc -l <"$work/files") PHP files ($(du -sh "$site" | cut -f1)); $workers default workers; $(nproc) of $(nproc --all) cores usable; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
# In turns: each round runs every command once (a first round warms the caches and is not
# counted); the ratios are the medians of each round's own.
commands=("$bench $site" "$bench --emberline $site" "php $work/tokens.php $work/files" "$tortel --tortel $site" \
  "$bench --workers 1 $site" "$bench --workers 1 --emberline $site" "$tortel --workers 1 --tortel $site")
for round in $(seq 0 "$runs"); do
  hyperfine -N -r 1 --export-json "$work/round$round.json" "${commands[@]}" >/dev/null 2>"$work/errors" ||
    { cat "$work/errors" >&2; exit 1; }
done
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work" "$runs" "$workers" <<'PY'
import json, statistics, sys
work, runs, workers = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rounds = [[r['times'][0] for r in json.load(open('%s/round%d.json' % (work, i)))['results']] for i in range(1, runs + 1)]
bare, ember, php, tortel, bare1, ember1, tortel1 = (statistics.median(column) for column in zip(*rounds))
def paired(a, b):
    return statistics.median(r[a] / r[b] for r in rounds)
print("PHP's token_get_all over the PHP files: %.3f s (medians of %d rounds in turns; ratios the medians of each round's)"
      % (php, runs))
print('%s workers (the default): bare parse %.3f s, with the Emberline parser %.3f s (%+.1f %%, target at most +10 %%), '
      'ratio with it %.2f (target at most 1.0); with the Tortel components parser %.3f s (%+.1f %%, target at most +10 %%)'
      % (workers, bare, ember, (paired(1, 0) - 1) * 100, paired(1, 2), tortel, (paired(3, 0) - 1) * 100))
print('one worker: bare parse %.3f s, with the Emberline parser %.3f s (%+.1f %%), ratio with it %.2f; '
      'with the Tortel components parser %.3f s (%+.1f %%)'
      % (bare1, ember1, (paired(5, 4) - 1) * 100, paired(5, 2), tortel1, (paired(6, 4) - 1) * 100))
sys.exit(0 if paired(1, 0) <= 1.10 and paired(3, 0) <= 1.10 and paired(1, 2) <= 1.0 else 1)
PY
