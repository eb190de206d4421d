#!/usr/bin/env bash
# Start-up time of Quillmere against a bare Qt main window that shows what the frame shows at
# start, built with plain Qt (bench/BareQtWindow.cpp): the same nine menus with their entries, the
# main toolbar's 13 picture buttons, the four docking bars in their two tab groups and the status
# bar's ten panes. Both are built in the same tree and started offscreen.
# The clock runs from the start of the process until its window is shown and its event loop is
# about to wait: both programs write the file named by QM_TEST_READY_FILE at that moment. Each
# program runs RUNS times after one warm-up run; the medians and their ratio are printed, with
# the memory each holds at that moment.
#
#   bench/startup.sh [RUNS]           (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
build=${QM_BENCH_BUILD_DIR:-$QM_ROOT/build-release}
if [ -z "${QM_BENCH_BUILD_DIR:-}" ]; then
  QM_BUILD_DIR=$build QM_BUILD_TYPE=Release qm_configure -DQM_BUILD_TESTS=OFF >/dev/null
fi
QM_BUILD_DIR=$build qm_build >/dev/null

work=$(mktemp -d /tmp/qm_startup.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export QM_USER_DATA=$work/data
mkdir -p "$QM_USER_DATA"

# A pause without starting a process each time: read with a timeout from a pipe nobody writes.
exec {pause}<> <(:)

# One start: prints "<milliseconds> <resident kB>".
one_start() {
  local ready=$work/ready start pid now rss
  rm -f "$ready"
  start=$EPOCHREALTIME
  QM_TEST_READY_FILE=$ready "$@" >/dev/null 2>&1 &
  pid=$!
  while [ ! -e "$ready" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$1 ended before showing its window" >&2
      exit 1
    fi
    read -rt 0.0005 -u "$pause" || true
  done
  now=$EPOCHREALTIME
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$now" -v r="$rss" 'BEGIN { printf "%.1f %d\n", (b - a) * 1000, r }'
}

# The median of RUNS starts (after a warm-up): prints "<milliseconds> <resident kB>".
median_start() {
  one_start "$@" >/dev/null
  local i
  for ((i = 0; i < runs; i++)); do one_start "$@"; done |
    sort -n | awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); printf "%.1f %d\n", t[i], m[i] }'
}

read -r qm_ms qm_kb < <(median_start "$build/bin/quillmere")
read -r qt_ms qt_kb < <(median_start "$build/bin/bench_bare_window")
printf 'Quillmere start-up:      %6.1f ms  %6.1f MB\n' "$qm_ms" "$(awk -v k="$qm_kb" 'BEGIN { print k / 1024 }')"
printf 'Bare Qt main window:     %6.1f ms  %6.1f MB\n' "$qt_ms" "$(awk -v k="$qt_kb" 'BEGIN { print k / 1024 }')"
printf 'Ratio (target <= 1.20):  %6.2f\n' "$(awk -v a="$qm_ms" -v b="$qt_ms" 'BEGIN { print a / b }')"
