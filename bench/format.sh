#!/usr/bin/env bash
# Formatting real files: Quillmere's code formatter (bench_format: the parser component's
# FormatText as the program builds it, every format option on) against prettier with its PHP
# plug-in, and against js-beautify for JavaScript. Inputs, all from Debian's wordpress package:
#   - wp-includes/post.php;
#   - a 1 MB file: wp-includes/formatting.php, functions.php, post.php and media.php joined,
#     each after the first without its opening "<?php" line;
#   - wp-includes/js/dist/block-library.js (JavaScript, against js-beautify).
# Every run is a whole process (node's start included for the others); each side runs RUNS
# times and its best processor time (user + system) counts. Prints each time and the ratios:
# the targets are ours at most 0.2 of the other tool's time on each file, and the 1 MB file at
# most 5 times post.php's time (it is 3.85 times the size).
#
#   bench/format.sh [RUNS]           (default 3)
#
# The npm tools are installed into a cache folder at the versions pinned below.
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-3}
prettier_version=3.10.0
plugin_php_version=0.26.0
js_beautify_version=1.15.1

tools=${QM_FORMAT_TOOLS_CACHE:-$HOME/.cache/quillmere/format-tools}
if [ ! -x "$tools/node_modules/.bin/prettier" ] || [ ! -x "$tools/node_modules/.bin/js-beautify" ] ||
   ! grep -q "\"version\": \"$prettier_version\"" "$tools/node_modules/prettier/package.json" 2>/dev/null; then
  mkdir -p "$tools"
  (cd "$tools" && npm install --no-audit --no-fund --silent "prettier@$prettier_version" \
    "@prettier/plugin-php@$plugin_php_version" "js-beautify@$js_beautify_version" >/dev/null)
fi
folder=$(qm_wordpress_folder)

qm_bench_build bench_format
build=$QM_BENCH_BUILD

work=$(mktemp -d /tmp/qm_format.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$folder/wp-includes/post.php" "$work/post.php"
{
  cat "$folder/wp-includes/formatting.php"
  for f in functions.php post.php media.php; do tail -n +2 "$folder/wp-includes/$f"; done
} >"$work/big.php"
cp "$folder/wp-includes/js/dist/block-library.js" "$work/block-library.js"

measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
best() { for _ in $(seq "$runs"); do measure "$@"; done | sort -k2 -g | head -1; }

ours() { "$build/bin/bench_format" -lang "$1" "$2"; }
prettier_php() {
  "$tools/node_modules/.bin/prettier" --plugin "$tools/node_modules/@prettier/plugin-php/src/index.mjs" \
    --parser php "$1"
}
beautify_js() { "$tools/node_modules/.bin/js-beautify" "$1"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

read -r _ our_post < <(best ours php "$work/post.php")
read -r _ our_big < <(best ours php "$work/big.php")
read -r _ our_js < <(best ours js "$work/block-library.js")
read -r _ pr_post < <(best prettier_php "$work/post.php")
read -r _ pr_big < <(best prettier_php "$work/big.php")
read -r _ jb_js < <(best beautify_js "$work/block-library.js")

echo "post.php ($(wc -c <"$work/post.php") bytes): Quillmere ${our_post} s, prettier ${pr_post} s, ratio $(ratio "$our_post" "$pr_post") (target <= 0.2)"
echo "1 MB file ($(wc -c <"$work/big.php") bytes): Quillmere ${our_big} s, prettier ${pr_big} s, ratio $(ratio "$our_big" "$pr_big") (target <= 0.2)"
echo "1 MB file / post.php, ours: $(ratio "$our_big" "$our_post") (target <= 5)"
echo "block-library.js ($(wc -c <"$work/block-library.js") bytes): Quillmere ${our_js} s, js-beautify ${jb_js} s, ratio $(ratio "$our_js" "$jb_js") (target <= 0.2)"
