#!/usr/bin/env bash
# Loading the eight committed help indexes (Data/ContextHelp/) into topic tables through the help
# reader (bench_helpindex: CSimpleHelpLens::Init for each, PHP first) against libxml2's own
# stream reader over the same files (xmllint --stream --noout), each timed from process start to
# exit; each side runs RUNS times, side by side in turns, and its median counts. Prints both, the
# ratio (target at most 1.0: the same SAX parser, in process, without a start-up of its own to
# speak of) and the time until the PHP index was searchable.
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

wall() {
  local TIMEFORMAT='%R'
  { time "$@" >/dev/null 2>&1; } 2>&1
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for _ in $(seq "$runs"); do
  wall "$build/bin/bench_helpindex" "${files[@]}" >>"$work/ours"
  wall xmllint --stream --noout "${files[@]}" >>"$work/xmllint"
done
"$build/bin/bench_helpindex" "${files[@]}" >"$work/detail"

ours=$(median <"$work/ours")
theirs=$(median <"$work/xmllint")
echo "help reader: ${ours} s wall, median of $runs ($(cat "$work/detail"))"
echo "xmllint:     ${theirs} s wall, median of $runs (--stream --noout)"
awk -v o="$ours" -v x="$theirs" 'BEGIN { printf "ratio reader/xmllint: %.3f (target at most 1.0)\n", o / x }'
