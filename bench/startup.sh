#!/usr/bin/env bash
# Start-up time of Quillmere against a bare Qt main window that shows what the frame shows at
# start, built with plain Qt (bench/BareQtWindow.cpp): the same nine menus with their entries, the
# main toolbar's 13 picture buttons, the four docking bars in their two tab groups and the status
# bar's ten panes. Both are built in the same tree and started offscreen.
# The clock runs from the start of the process until its window is shown and its event loop is
# about to wait: both programs write the file named by QM_TEST_READY_FILE at that moment. After
# one warm-up start each, the two are started in turn RUNS times, so that a change in the
# machine's load falls on both alike, and which of a pair starts first alternates; printed are
# each one's median time and the memory it holds at that moment, and the median of the RUNS
# pairs' ratios.
#
#   bench/startup.sh [RUNS]           (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
qm_bench_build
build=$QM_BENCH_BUILD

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

# The median of a column of numbers.
median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

qm=$build/bin/quillmere
qt=$build/bin/bench_bare_window
one_start "$qm" >/dev/null
one_start "$qt" >/dev/null
pairs=$work/pairs
for ((i = 0; i < runs; i++)); do
  # Which of the two starts first alternates, so that whatever the start before leaves behind
  # (the previous process's exit, the pause of the polling loop) falls on both alike.
  if ((i % 2 == 0)); then
    read -r a a_kb < <(one_start "$qm")
    read -r b b_kb < <(one_start "$qt")
  else
    read -r b b_kb < <(one_start "$qt")
    read -r a a_kb < <(one_start "$qm")
  fi
  echo "$a $a_kb $b $b_kb" >>"$pairs"
done
qm_ms=$(awk '{ print $1 }' "$pairs" | median)
qm_kb=$(awk '{ print $2 }' "$pairs" | median)
qt_ms=$(awk '{ print $3 }' "$pairs" | median)
qt_kb=$(awk '{ print $4 }' "$pairs" | median)
ratio=$(awk '{ print $1 / $3 }' "$pairs" | median)
printf 'Quillmere start-up:      %6.1f ms  %6.1f MB\n' "$qm_ms" "$(awk -v k="$qm_kb" 'BEGIN { print k / 1024 }')"
printf 'Bare Qt main window:     %6.1f ms  %6.1f MB\n' "$qt_ms" "$(awk -v k="$qt_kb" 'BEGIN { print k / 1024 }')"
printf 'Ratio (target <= 1.20):  %6.2f\n' "$ratio"
