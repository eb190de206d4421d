#!/usr/bin/env bash
# Start-up of Quillmere against a bare Qt main window that shows what the frame shows at start,
# built with plain Qt (bench/BareQtWindow.cpp): the same nine menus with their entries, the three
# toolbars' picture buttons (the main toolbar's 16, the HTML toolbar's 26 and the debugger's 10),
# the docking bars in their three tab groups (left, right and bottom, as the frame shows them at
# start) and the status bar's ten panes. Both are built in the same tree, the build users run
# (tools/run's: RelWithDebInfo with its checks on), and started as a user meets them: on a virtual
# screen with a window manager (Xvfb and openbox; offscreen when QM_STARTUP_OFFSCREEN=1 or they
# are missing).
# The clock runs from the start of the process until its window is on the screen (the window
# manager's first expose has come and the window has been painted in answer) and its event loop
# is about to wait: both programs write the file named by QM_TEST_READY_FILE at that moment, with
# the memory they hold then. The memory compared is the resident memory 3 s later
# (QM_STARTUP_SETTLE seconds), read from the process: what a start leaves for after its first
# picture (the definition tables, the settings syncs) has run by then, as it has when the user
# begins to work. After one warm-up start each, the two are started in turn RUNS times, so that a
# change in the machine's load falls on both alike, and which of a pair starts first alternates;
# printed are each one's median time and memory, and the median of the RUNS pairs' ratios, with
# the build type and the machine's load at the start and the end. This is done twice: with a
# fresh data folder at every start (the first start of a user: the shipped templates copied, the
# settings written, the desktop's "Open With" entry made) and with the warm folder that a start
# before left. Exits 1 when a memory ratio is above 1.20 (resident memory hardly depends on the
# machine's load); the time ratio, which a loaded machine spreads widely, is printed against its
# target.
#
#   bench/startup.sh [RUNS]           (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure (used as it is); by default the build tools/run
# makes and starts (build/, or QM_BUILD_DIR), configured here as tools/run does when it is not yet,
# and built.
# QM_BENCH_DISPLAY names the virtual screen (default :58).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
source "$(dirname "$0")/startup-clock.sh"

runs=${1:-15}
settle=${QM_STARTUP_SETTLE:-3}
bench_build quillmere bench_bare_window
# The tree's own flags (cmake/QmBuild.cmake): only Release compiles the checks out.
checks=on
[ "$build_type" = Release ] && checks=off

work=$(mktemp -d /tmp/qm_startup.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
bench_screen
# Every folder the program writes lies under the work folder: the user's own stay untouched.
warm=$work/warm
mkdir -p "$warm"
use_folder() {
  export QM_USER_DATA=$1/data XDG_DATA_HOME=$1/share XDG_CONFIG_HOME=$1/config
  mkdir -p "$QM_USER_DATA"
}
use_folder "$warm"

qm=$build/bin/quillmere
qt=$build/bin/bench_bare_window

over=0

# The pairs of one kind of start ($1: fresh or warm), their medians and ratios.
measure() {
  local kind=$1 pairs=$work/pairs.$1 a a_kb a_set b b_kb b_set i
  : >"$pairs"
  for ((i = 0; i < runs; i++)); do
    [ "$kind" = fresh ] && use_folder "$work/fresh.$i"
    # Which of the two starts first alternates, so that whatever the start before leaves behind
    # (the previous process's exit, the pause of the polling loop) falls on both alike.
    if ((i % 2 == 0)); then
      read -r a a_kb a_set < <(one_start "$qm")
      read -r b b_kb b_set < <(one_start "$qt")
    else
      read -r b b_kb b_set < <(one_start "$qt")
      read -r a a_kb a_set < <(one_start "$qm")
    fi
    [ "$kind" = fresh ] && rm -rf "$work/fresh.$i"
    echo "$a $a_kb $a_set $b $b_kb $b_set" >>"$pairs"
  done
  local col qm_ms qm_kb qm_set qt_ms qt_kb qt_set ratio mem_ratio ready_ratio
  col() { awk -v c="$1" '{ print $c }' "$pairs" | median; }
  qm_ms=$(col 1) qm_kb=$(col 2) qm_set=$(col 3) qt_ms=$(col 4) qt_kb=$(col 5) qt_set=$(col 6)
  ratio=$(awk '{ print $1 / $4 }' "$pairs" | median)
  mem_ratio=$(awk '{ print $3 / $6 }' "$pairs" | median)
  ready_ratio=$(awk '{ print $2 / $5 }' "$pairs" | median)
  echo "$kind data folder:"
  printf '  %-26s %6s %14s %14s\n' "" "time" "RSS ${settle} s after" "RSS at show"
  printf '  %-26s %6.1f ms %11s MB %11s MB\n' "Quillmere start-up:" "$qm_ms" "$(mb "$qm_set")" "$(mb "$qm_kb")"
  printf '  %-26s %6.1f ms %11s MB %11s MB\n' "Bare Qt main window:" "$qt_ms" "$(mb "$qt_set")" "$(mb "$qt_kb")"
  printf '  %-26s %6.2f    %11.2f    %11.2f\n' "Ratio (target <= 1.20):" "$ratio" "$mem_ratio" "$ready_ratio"
  awk -v r="$mem_ratio" 'BEGIN { exit !(r > 1.20) }' && over=1
  return 0
}

echo "Build: $build ($build_type, checks $checks); screen: $screen"
echo "Machine load (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) cores"
one_start "$qm" >/dev/null
one_start "$qt" >/dev/null
measure fresh
use_folder "$warm"
measure warm
echo "Machine load (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if ((over)); then
  echo "Memory ${settle} s after the window shows is over 1.20 times the bare window's" >&2
  exit 1
fi
