#!/usr/bin/env bash
# The Blogstead theme preview's build in the running program (offscreen, the program's own project
# manager, editor and parser with Blogstead.so): bench_bx_preview opens a classic fixture theme's
# index.php (pulling in its header, a sidebar of page, category, archive and tag lists and its
# footer from disk through get_header, get_sidebar and get_footer) and a large theme file (a loop body
# repeated to 5,000 lines with 1,200 PHP blocks) in the editor and has the plug-in's preview
# builder turn them into their pages, each build timed in turns with php-cli rendering the same
# file under a stub prelude that defines the template tags it calls to print fixed texts
# (`php -n -d auto_prepend_file=stubs.php <file>`, a whole process each time); hyperfine times the
# php run of the large file alone afterwards as a check of that figure. Targets: each
# build at most 1.0 times php-cli, and the large file's build under 50 ms. Prints the build
# type, the cores, the load, each median and the ratios, and exits 1 when a target is missed.
#
#   bench/bx_preview.sh [RUNS]        (default 15)
#
# The program is the build in QM_BUILD_DIR (by default build/, which has the tests' support the
# running program needs).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
command -v php >/dev/null || qm_bench_install php-cli
build=$QM_BUILD_DIR
qm_build --target bench_bx_preview >/dev/null
bench=$build/bin/bench_bx_preview
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_bx_preview_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The program's start registers its file types with the desktop: in a home of the bench's own.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

echo "Build: ${build_type:-unknown}; cores: $(nproc); load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
figures=$("$bench" "$work" "$runs" | tail -n 1)
echo "$figures"
hyperfine -N -r "$runs" -w 2 --export-json "$work/times.json" \
  "php -n -d auto_prepend_file=$work/stubs.php $work/site/wp-content/themes/classic/large.php" >/dev/null
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work/times.json" "$figures" <<'PY'
import json, statistics, sys
hyperfine = statistics.median(json.load(open(sys.argv[1]))['results'][0]['times']) * 1000
f = dict(field.split('=') for field in sys.argv[2].split())
index, php_index, large, php_large = (float(f[k]) for k in ('index_ms', 'php_index_ms', 'large_ms', 'php_large_ms'))
ratio_index, ratio_large = index / php_index, large / php_large
print('classic index.php: build %.3f ms against php-cli %.2f ms, ratio %.3f; large theme file (%s lines, %s blocks): '
      'build %.3f ms against php-cli %.2f ms (hyperfine afterwards: %.2f ms), ratio %.3f '
      '(targets: at most 1.0 times php-cli, the large build under 50 ms)'
      % (index, php_index, ratio_index, f['large_lines'], f['large_blocks'], large, php_large, hyperfine, ratio_large))
sys.exit(0 if ratio_index <= 1.0 and ratio_large <= 1.0 and large < 50 else 1)
PY
