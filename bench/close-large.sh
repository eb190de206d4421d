#!/usr/bin/env bash
# How long the window stands frozen while a large PHP file opens, is parsed and goes into the code
# model, and again when its tab is closed. The file is WordPress's PHP files joined until it holds
# MB megabytes (as bench/open-large.sh makes it). Quillmere starts with the file on its command
# line and a fresh settings folder, on a virtual screen with a window manager; the question before
# a long file is answered (bench/screen_watch.py), the program is left until it settles (its
# processor time all but still for two seconds), then Ctrl+F4 closes the file's tab and it is left
# to settle again. Printed for each phase are the longest time the main thread spent away from its
# event loop (bench/ui_stalls.py, read with strace) and each stall over 100 ms, and the time from
# the close key to the settled program.
#
#   bench/close-large.sh [MB] [RUNS]        (defaults 60 and 1)
#
# QM_BENCH_BUILD_DIR names the build to measure (as for bench/open-large.sh); QM_BENCH_DISPLAY the
# virtual screen (default :58). QM_BENCH_PERF=FILE records the main thread with perf meanwhile
# (into FILE.RUN): where it ran (sampled) and where it went to sleep (sched_switch), with the call
# stacks (QM_BENCH_PERF_ARGS, default "--call-graph dwarf"), to tell what a stall waited on.
# Needs xdotool, xwd (x11-apps), Xvfb, openbox, strace and python3-numpy.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

mb=${1:-60}
runs=${2:-1}
display=${QM_BENCH_DISPLAY:-:58}
for tool in xdotool xwd Xvfb openbox strace; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

qm_bench_build
qm=$QM_BENCH_BUILD/bin/quillmere
wordpress=$(qm_wordpress_folder)

work=$(mktemp -d /tmp/qm_closelarge.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT

large=$work/large.php
qm_join_wordpress_php "$large" "$wordpress" $((mb * 1000000))

qm_virtual_screen "$display"

for ((i = 0; i < runs; i++)); do
  conf=$(mktemp -d "$work/conf.XXXXXX")
  start=$EPOCHREALTIME
  QM_USER_DATA=$conf/data QM_REGISTRY_FILE=$conf/registry.xml "$qm" "$large" >/dev/null 2>&1 &
  pid=$!
  strace -p "$pid" -ttt -T -e trace=poll,ppoll -o "$work/trace" 2>/dev/null &
  trace_pid=$!
  perf_pid=
  if [ -n "${QM_BENCH_PERF:-}" ]; then
    # shellcheck disable=SC2086
    perf record -q -k CLOCK_MONOTONIC -o "$QM_BENCH_PERF.$i" -t "$pid" -e cpu-clock -F 250 -e sched:sched_switch \
      ${QM_BENCH_PERF_ARGS:---call-graph dwarf} >/dev/null 2>&1 &
    perf_pid=$!
  fi
  out=$(/usr/bin/python3 "$QM_ROOT/bench/screen_watch.py" --display "$display" --pid "$pid" --start "$start" \
    --timeout 180 --after-dialog)
  read -r _ _ _ _ answered <<<"$out"
  sleep 1
  qm_wait_settled "$pid"
  opened=$(awk -v s="$start" -v a="${answered:-0}" 'BEGIN { printf "%.3f", s + a / 1000 }')
  window=$(xdotool search --pid "$pid" --onlyvisible --name . | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  closed=$EPOCHREALTIME
  xdotool key --window "$window" ctrl+F4
  sleep 0.5
  qm_wait_settled "$pid"
  settled=$EPOCHREALTIME
  [ -n "$perf_pid" ] && { kill -INT "$perf_pid" 2>/dev/null || true; wait "$perf_pid" 2>/dev/null || true; }
  kill "$trace_pid" 2>/dev/null || true
  wait "$trace_pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The open: the trace up to the close key.
  awk -v c="$closed" '$1 < c' "$work/trace" >"$work/open-trace"
  /usr/bin/python3 "$QM_ROOT/bench/ui_stalls.py" "$work/open-trace" --start "$start" --since "$opened" \
    >"$work/open-stalls"
  /usr/bin/python3 "$QM_ROOT/bench/ui_stalls.py" "$work/trace" --start "$start" --since "$closed" \
    >"$work/close-stalls"
  read -r open_longest _ <"$work/open-stalls"
  read -r close_longest _ <"$work/close-stalls"
  printf 'run %d: open: longest freeze %s ms; close: longest freeze %s ms, settled %.0f ms after the key\n' \
    "$i" "$open_longest" "$close_longest" \
    "$(awk -v a="$closed" -v b="$settled" 'BEGIN { print (b - a) * 1000 - 2000 }')"
  # perf's clock is the monotonic one: this less than the wall clock.
  [ -n "$perf_pid" ] && echo "  perf: monotonic = wall clock - $(/usr/bin/python3 -c 'import time; print("%.6f" % (time.time() - time.clock_gettime(time.CLOCK_MONOTONIC)))')"
  echo "  started at $start; stalls (ms from start, ms frozen), the close key at $(awk -v a="$closed" -v s="$start" 'BEGIN { printf "%.0f", (a - s) * 1000 }') ms:"
  tail -q -n +2 "$work/open-stalls" "$work/close-stalls" | sed 's/^/    /'
done
printf 'Machine load (1, 5, 15 min): %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
