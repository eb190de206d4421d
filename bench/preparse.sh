#!/usr/bin/env bash
# qm-preparse over WordPress's wp-includes (Debian's package, unpacked by tools/common.sh): the
# program's lexer, semantic parser and code model over every PHP file, the library sorted and
# written, beside PHP's own tokeniser over the same files (php with token_get_all, which builds no
# model and writes nothing), side by side with hyperfine. qm-preparse runs as the generator runs
# it (its default workers, up to four) and on one worker. Target: at most 1.0 times PHP's
# tokenising (the default run). Prints the build type, the cores, the load, each median and the
# ratios, then beside them bench_argsac's absolute figure (the argument completion with the
# generated wpac.xml at ten places of a theme file, p99 under 20 ms: no outside tool does that
# job), and exits 1 when a target is missed.
#
#   bench/preparse.sh [RUNS]        (default 9)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-9}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v php >/dev/null || qm_bench_install php-cli
folder=$(qm_wordpress_folder)/wp-includes
# bench_argsac runs the plug-in in the tests' document host.
QM_BENCH_TESTS=ON qm_bench_build qm-preparse bench_argsac Blogstead Editor Synx Projectory
build=$QM_BENCH_BUILD
preparse=$build/bin/qm-preparse
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_preparse.XXXXXX)
trap 'rm -rf "$work"' EXIT
find "$folder" -name '*.php' -type f | sort >"$work/files"
cat >"$work/tokens.php" <<'PHP'
<?php
$n = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $f) {
    $n += count(token_get_all(file_get_contents($f)));
}
echo $n, " tokens\n";
PHP

export QT_QPA_PLATFORM=offscreen
"$preparse" --name Blogstead "$folder" "$work/lib.xml"
php "$work/tokens.php" "$work/files"
echo "Build: ${build_type:-unknown}; $(wc -l <"$work/files") PHP files, $(du -ch $(cat "$work/files") | tail -1 | cut -f1); $(nproc) cores; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -r "$runs" -w 1 --export-json "$work/times.json" \
  "$preparse --name Blogstead $folder $work/lib.xml" \
  "$preparse --workers 1 --name Blogstead $folder $work/lib1.xml" \
  "php $work/tokens.php $work/files" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
(/usr/bin/python3 - "$work/times.json" <<'PY'
import json, statistics, sys
ours, one, php = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print('qm-preparse: %.3f s (default workers), %.3f s (one worker)' % (ours, one))
print("PHP's token_get_all over the same files: %.3f s; ratio %.2f (target at most 1.0), one worker %.2f"
      % (php, ours / php, one / php))
sys.exit(0 if ours / php <= 1.0 else 1)
PY
) || status=1
echo "Argument completion (bench_argsac):"
"$build/bin/bench_argsac" 2>&1 | grep -E '^(build|.* items\): p50)' || status=1
exit "${status:-0}"
