#!/usr/bin/env bash
# Where the memory of a start lies: the program is started as bench/startup.sh starts it (the
# build users run, a virtual screen with a window manager, a fresh data folder, one warm-up start
# before), and QM_STARTUP_SETTLE seconds (3) after its window shows, the resident memory of each
# mapping is printed, and for each of our files the resident KB of each of its sections
# (bench/startup_pages.py reads the kernel's page tables). With perf installed (linux-perf), the
# start runs under `perf record -e page-faults` and each section is printed with its first
# touches: the functions whose page faults mapped it. The kernel maps up to 64 KB of a file around
# each page first touched, so a few touches strewn over a section keep all of it resident, and
# these touches, not the amount read, are what placing code and data together has to reduce.
#
#   bench/startup-pages.sh
#
# QM_BENCH_BUILD_DIR names the build (as bench/startup.sh takes it); QM_BENCH_DISPLAY the screen.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
source "$(dirname "$0")/startup-clock.sh"

settle=${QM_STARTUP_SETTLE:-3}
bench_build quillmere
work=$(mktemp -d /tmp/qm_startup_pages.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
bench_screen
export QM_USER_DATA=$work/data XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config
mkdir -p "$QM_USER_DATA"
qm=$build/bin/quillmere
one_start "$qm" >/dev/null

echo "Build: $build ($build_type); screen: $screen; load $(cut -d' ' -f1-3 /proc/loadavg)"
ready=$work/ready
perf=()
if command -v perf >/dev/null && perf record -q -e page-faults -o "$work/probe.data" true >/dev/null 2>&1; then
  perf=(perf record -q -e page-faults -c 1 -d -o "$work/faults.data")
else
  echo "(perf is missing or may not count page faults here: no first touches)"
fi
QM_TEST_READY_FILE=$ready "${perf[@]}" "$qm" >/dev/null 2>&1 &
runner=$!
while [ ! -e "$ready" ]; do
  kill -0 "$runner" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
  read -rt 0.005 -u "$pause" || true
done
read -rt "$settle" -u "$pause" || true
if ((${#perf[@]})); then
  pid=$(pgrep -P "$runner" -x quillmere)
  python3 "$(dirname "$0")/startup_pages.py" "$pid" "$build/bin" "$work/faults.data" "$runner"
else
  python3 "$(dirname "$0")/startup_pages.py" "$runner" "$build/bin"
  kill -KILL "$runner"
fi
wait "$runner" 2>/dev/null || true
