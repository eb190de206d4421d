#!/usr/bin/env bash
# Indexing every file of Debian's wordpress package: Quillmere's headless indexer (qmindex,
# the project's own parse into the code model's trees, on its default workers) against
# Universal Ctags over the PHP files (one process, one thread). Each side is timed from process
# start to exit RUNS times, one side's run after the other's; the figures are the medians of the
# runs' wall-clock and processor seconds (user + system, every thread), each taken by itself: on
# a machine busy with other work single runs stray by a third. qmindex writes its cache into a
# fresh folder each time, so every timed run parses everything. Prints the build type and the
# load, both sides' figures, the two ratios, qmindex's peak resident memory, and then runs
# qmindex once more on the cache its last run wrote: that run must parse no file.
# Targets: wall-clock ratio at most 1.2; processor ratio at most 3.0 (what the index costs a
# machine that has other work for its cores: the script exits 1 when it is over); peak memory
# under 100 MiB; the second run parses no file and loads the cache within 50 ms.
#
#   bench/index.sh [RUNS]           (default 5)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured here as Release (optimised, no tests). QM_INDEX_WORKERS sets qmindex's workers.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}

# Set-up: Universal Ctags (only this benchmark needs it) and the WordPress files.
if ! command -v ctags >/dev/null || ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  qm_bench_install universal-ctags
fi
folder=$(qm_wordpress_folder)

qm_bench_build qmindex
build=$QM_BENCH_BUILD

work=$(mktemp -d /tmp/qm_index.XXXXXX)
trap 'rm -rf "$work"' EXIT
workers=()
[ -n "${QM_INDEX_WORKERS:-}" ] && workers=(--workers "$QM_INDEX_WORKERS")

# One run of a command: "wall cpu" seconds (cpu = user + system, the children's included).
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
# The median of a column of numbers on the standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.3f\n", (NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2) }'
}
# The medians of the runs' "wall cpu" lines in the file, each column by itself.
medians() { echo "$(cut -d' ' -f1 "$1" | median) $(cut -d' ' -f2 "$1" | median)"; }

ours_run() {
  rm -rf "$work/cache"
  QT_QPA_PLATFORM=offscreen "$build/bin/qmindex" --cache "$work/cache" "${workers[@]}" "$folder" >"$work/ours.out"
  # Each timed run keeps its report (the runs are timed in subshells of their own).
  cp "$work/ours.out" "$(mktemp "$work/ours.XXXXXX")"
}
ctags_run() { ctags -R --languages=PHP -f /dev/null "$folder"; }

# The two sides' runs alternate, so that a change in the machine's load meets both.
: >"$work/times.ours"
: >"$work/times.ctags"
for _ in $(seq "$runs"); do
  measure ours_run >>"$work/times.ours"
  measure ctags_run >>"$work/times.ctags"
done
read -r ours_wall ours_cpu < <(medians "$work/times.ours")
read -r ctags_wall ctags_cpu < <(medians "$work/times.ctags")
# The report printed is that of the last run; peak memory is the largest of the runs'.
peak=$(cat "$work"/ours.* | awk '/^peak memory:/ { if ($3 > m) m = $3 } END { print m }')

php_files=$(find "$folder" -name '*.php' -type f | wc -l)
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "WordPress: $php_files PHP files ($folder); load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo "qmindex build: ${build_type:-unknown} ($build); medians of $runs runs"
echo "qmindex:   ${ours_wall} s wall, ${ours_cpu} s processor  ($(tr '\n' ';' <"$work/ours.out" | sed 's/;$//; s/;/; /g'))"
echo "ctags:     ${ctags_wall} s wall, ${ctags_cpu} s processor  (ctags -R --languages=PHP)"
awk -v ow="$ours_wall" -v cw="$ctags_wall" -v oc="$ours_cpu" -v cc="$ctags_cpu" 'BEGIN {
  printf "ratio qmindex/ctags wall-clock: %.3f (target at most 1.200)\n", ow / cw
  printf "ratio qmindex/ctags processor:  %.3f (target at most 3.000)\n", oc / cc }'
cpu_over=$(awk -v oc="$ours_cpu" -v cc="$ctags_cpu" 'BEGIN { print (oc / cc > 3.0) ? 1 : 0 }')
echo "qmindex peak resident memory: ${peak} MiB (target under 100)"

# The second run, on the cache the last run wrote.
QT_QPA_PLATFORM=offscreen "$build/bin/qmindex" --cache "$work/cache" "${workers[@]}" "$folder" >"$work/second.out"
echo "second run on the cache: $(tr '\n' ';' <"$work/second.out" | sed 's/;$//; s/;/; /g')"
echo "(target: files parsed 0, cache load at most 50 ms)"
if [ "$cpu_over" = 1 ]; then
  echo "qmindex takes more than 3 times ctags' processor time"
  exit 1
fi
