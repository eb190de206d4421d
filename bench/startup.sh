#!/usr/bin/env bash
# Start-up time of Quillmere against a bare Qt main window that shows what the frame shows at
# start, built with plain Qt (bench/BareQtWindow.cpp): the same nine menus with their entries, the
# three toolbars' picture buttons (the main toolbar's 16, the HTML toolbar's 26 and the debugger's
# 10), the docking bars in their three tab groups (left, right and bottom, as the frame shows them
# at start) and the status bar's ten panes. Both are built in the same tree and started as a user
# meets them: on a virtual screen with a window manager (Xvfb and openbox; offscreen when
# QM_STARTUP_OFFSCREEN=1 or they are missing).
# The clock runs from the start of the process until its window is on the screen (the window
# manager's first expose has come and the window has been painted in answer) and its event loop
# is about to wait: both programs write the file named by QM_TEST_READY_FILE at that moment. After
# one warm-up start each, the two are started in turn RUNS times, so that a change in the
# machine's load falls on both alike, and which of a pair starts first alternates; printed are
# each one's median time and the memory it holds at that moment, and the median of the RUNS
# pairs' ratios. This is done twice: with a fresh data folder at every start (the first start
# of a user: the shipped templates copied, the settings written, the desktop's "Open With" entry
# made) and with the warm folder that a start before left.
#
#   bench/startup.sh [RUNS]           (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release (optimised, no tests). QM_BENCH_DISPLAY names the virtual
# screen (default :58).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
qm_bench_build
build=$QM_BENCH_BUILD

work=$(mktemp -d /tmp/qm_startup.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
if [ "${QM_STARTUP_OFFSCREEN:-}" != 1 ] && command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  display=${QM_BENCH_DISPLAY:-:58}
  qm_virtual_screen "$display"
  screen="virtual screen $display with openbox"
else
  export QT_QPA_PLATFORM=offscreen
  screen="offscreen"
fi
# Every folder the program writes lies under the work folder: the user's own stay untouched.
warm=$work/warm
mkdir -p "$warm"
use_folder() {
  export QM_USER_DATA=$1/data XDG_DATA_HOME=$1/share XDG_CONFIG_HOME=$1/config
  mkdir -p "$QM_USER_DATA"
}
use_folder "$warm"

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
  # The memory each writes into the file as it reports itself ready: the work a start leaves for
  # after its first picture (the definition tables) begins at once, faster than the reading here
  # could follow. A file without it is read from the process, held still meanwhile.
  rss=$(awk '/^VmRSS/ {print $2}' "$ready")
  if [ -z "$rss" ]; then
    kill -STOP "$pid"
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    kill -CONT "$pid"
  fi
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

# The pairs of one kind of start ($1: fresh or warm), their medians and ratio.
measure() {
  local kind=$1 pairs=$work/pairs.$1 a a_kb b b_kb i
  : >"$pairs"
  for ((i = 0; i < runs; i++)); do
    [ "$kind" = fresh ] && use_folder "$work/fresh.$i"
    # Which of the two starts first alternates, so that whatever the start before leaves behind
    # (the previous process's exit, the pause of the polling loop) falls on both alike.
    if ((i % 2 == 0)); then
      read -r a a_kb < <(one_start "$qm")
      read -r b b_kb < <(one_start "$qt")
    else
      read -r b b_kb < <(one_start "$qt")
      read -r a a_kb < <(one_start "$qm")
    fi
    [ "$kind" = fresh ] && rm -rf "$work/fresh.$i"
    echo "$a $a_kb $b $b_kb" >>"$pairs"
  done
  local qm_ms qm_kb qt_ms qt_kb ratio mem_ratio
  qm_ms=$(awk '{ print $1 }' "$pairs" | median)
  qm_kb=$(awk '{ print $2 }' "$pairs" | median)
  qt_ms=$(awk '{ print $3 }' "$pairs" | median)
  qt_kb=$(awk '{ print $4 }' "$pairs" | median)
  ratio=$(awk '{ print $1 / $3 }' "$pairs" | median)
  mem_ratio=$(awk '{ print $2 / $4 }' "$pairs" | median)
  echo "$kind data folder:"
  printf '  Quillmere start-up:      %6.1f ms  %6.1f MB\n' "$qm_ms" "$(awk -v k="$qm_kb" 'BEGIN { print k / 1024 }')"
  printf '  Bare Qt main window:     %6.1f ms  %6.1f MB\n' "$qt_ms" "$(awk -v k="$qt_kb" 'BEGIN { print k / 1024 }')"
  printf '  Ratio (target <= 1.20):  %6.2f time  %6.2f memory\n' "$ratio" "$mem_ratio"
}

echo "Screen: $screen; machine load (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
one_start "$qm" >/dev/null
one_start "$qt" >/dev/null
measure fresh
use_folder "$warm"
measure warm
