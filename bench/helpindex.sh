#!/usr/bin/env bash
# Loading the eight committed help indexes (Data/ContextHelp/) into topic tables through the help
# reader (bench_helpindex: CSimpleHelpLens::Init for each, PHP first) against libxml2's own
# stream reader over the same files (xmllint --stream --noout), each timed from process start to
# exit; each side runs RUNS times, side by side in turns, and its median counts. Prints both, the
# ratio (target at most 1.0: the same SAX parser, in process, without a start-up of its own to
# speak of), the time the process spent loading the indexes (without its start-up, which loads
# Qt as the program has done long before, and its exit, which frees the tables) and its ratio to
# xmllint, and the time until the PHP index was searchable. Then, in the running host
# (bench_helpbar, built with the tests: it needs the host's test support), the time from the main
# frame's loaded signal to all eight providers searchable and the "Index" bar filled, against the
# same xmllint run (target at most 1.5), and the longest the user-interface thread is held while
# one provider's rows are added (target under 30 ms).
#
#   bench/helpindex.sh [RUNS]           (default 7)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-7}
qm_bench_build bench_helpindex
build=$QM_BENCH_BUILD

data=$QM_ROOT/Data/ContextHelp
files=("$data/php.xml" "$data/html401.xml" "$data/csshelp.xml" "$data/scsshlp.xml" "$data/jshelp.xml"
       "$data/jsobjects.xml" "$data/nodejshelp.xml" "$data/mysql50.xml")

work=$(mktemp -d /tmp/qm_helpindex.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Seconds from a command's start to its exit, to the microsecond (bash's own timing gives whole
# milliseconds, a step of 7 % at these lengths), its output written to the file named first.
wall_into() {
  local out=$1
  shift
  local from=$EPOCHREALTIME
  "$@" >"$out" 2>&1 || true
  local to=$EPOCHREALTIME
  awk -v a="$from" -v b="$to" 'BEGIN { printf "%.6f\n", b - a }'
}
wall() { wall_into /dev/null "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for _ in $(seq "$runs"); do
  wall_into "$work/detail" "$build/bin/bench_helpindex" "${files[@]}" >>"$work/ours"
  sed -n 's/.*all \([0-9.]*\) s$/\1/p' "$work/detail" >>"$work/loads"
  sed -n 's/.*searchable after \([0-9.]*\) s.*/\1/p' "$work/detail" >>"$work/firsts"
  wall xmllint --stream --noout "${files[@]}" >>"$work/xmllint"
done

ours=$(median <"$work/ours")
loads=$(median <"$work/loads")
firsts=$(median <"$work/firsts")
theirs=$(median <"$work/xmllint")
echo "help reader: ${ours} s wall from start to exit, median of $runs ($(sed 's/;.*//' "$work/detail"))"
echo "             ${loads} s of it loading the eight indexes in the process, PHP searchable after ${firsts} s"
echo "xmllint:     ${theirs} s wall, median of $runs (--stream --noout)"
awk -v o="$ours" -v x="$theirs" 'BEGIN { printf "ratio reader/xmllint: %.3f (target at most 1.0)\n", o / x }'
awk -v o="$loads" -v x="$theirs" 'BEGIN { printf "ratio of the load alone to xmllint: %.3f\n", o / x }'

# The index bar in the running host: the bench build when one is named, else the test build.
bar_build=${QM_BENCH_BUILD_DIR:-$QM_ROOT/build}
QM_BUILD_DIR=$bar_build qm_build --target bench_helpbar >/dev/null
bar=$("$bar_build/bin/bench_helpbar" 2>/dev/null | grep '^frame loaded' || true)
echo "index bar:   $bar"
bar_ms=$(sed -n 's/.*filled: median \([0-9.]*\) ms.*/\1/p' <<<"$bar")
awk -v o="$bar_ms" -v x="$theirs" \
  'BEGIN { printf "ratio frame loaded to index bar filled / xmllint: %.3f (target at most 1.5)\n", o / 1000 / x }'
