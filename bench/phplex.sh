#!/usr/bin/env bash
# Lexing every PHP file of Debian's wordpress package (about 15 MB): Quillmere's
# lexer of PHP documents (markup, PHP, JavaScript and CSS joined; bench_phplex)
# against Kate's highlighter (kate-syntax-highlighter of Debian's
# libkf5syntaxhighlighting-tools, "PHP (HTML)" syntax, its HTML output sent to
# /dev/null). Kate gets all files in one run, concatenated on its standard input
# (one process: the fairest to it); ours lexes them file by file in one process.
# Both are timed from process start to exit, reading the files included; each
# side runs RUNS times and its best time counts. Prints both and the ratio of
# processor times; the target is ours at most a tenth of Kate's. KATE_PER_FILE=1
# also times Kate run once per file.
#
#   bench/phplex.sh [RUNS]           (default 3)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside
# build/, configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-3}

# Set-up: Kate's highlighter (only this benchmark needs it) and the WordPress files.
if ! command -v kate-syntax-highlighter >/dev/null; then
  qm_bench_install libkf5syntaxhighlighting-tools
fi
folder=$(qm_wordpress_folder)

qm_bench_build bench_phplex
build=$QM_BENCH_BUILD

work=$(mktemp -d /tmp/qm_phplex.XXXXXX)
trap 'rm -rf "$work"' EXIT
find "$folder" -name '*.php' -type f | sort >"$work/files"
bytes=$(xargs cat <"$work/files" | wc -c)

# One run of a command: "wall cpu" seconds (cpu = user + system, the children's
# included). Under load the wall clock also counts other programs' turns; the
# processor time does not, so the ratio is taken from it.
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
# The run with the least processor time of RUNS.
best() { for _ in $(seq "$runs"); do measure "$@"; done | sort -k2 -g | head -1; }

ours_run() { "$build/bin/bench_phplex" -l "$work/files" >"$work/ours.out"; }
# All files in one run: one stream on the standard input (the tool reads one
# source per run, so one run of it over every file is one stream).
kate_run() { xargs cat <"$work/files" | kate-syntax-highlighter --stdin -s "PHP (HTML)" >/dev/null; }
# One run per file, as the tool is used on files (KATE_PER_FILE=1; takes minutes).
kate_per_file() { while read -r f; do kate-syntax-highlighter "$f" >/dev/null; done <"$work/files"; }

read -r ours_wall ours_cpu < <(best ours_run)
read -r kate_wall kate_cpu < <(best kate_run)

echo "WordPress: $(wc -l <"$work/files") PHP files, $bytes bytes ($folder)"
echo "Quillmere: ${ours_cpu} s processor, ${ours_wall} s wall  ($(cat "$work/ours.out"), reading and decoding the files included in the process times)"
echo "Kate:      ${kate_cpu} s processor, ${kate_wall} s wall  (all files in one run)"
awk -v o="$ours_cpu" -v k="$kate_cpu" 'BEGIN { printf "ratio ours/Kate (processor time): %.3f (target at most 0.100)\n", o / k }'
if [ "${KATE_PER_FILE:-0}" = 1 ]; then
  runs=1
  read -r per_wall per_cpu < <(best kate_per_file)
  echo "Kate, one run per file: ${per_cpu} s processor, ${per_wall} s wall"
  awk -v o="$ours_cpu" -v k="$per_cpu" 'BEGIN { printf "ratio ours/Kate one run per file: %.3f\n", o / k }'
fi
