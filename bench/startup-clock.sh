# The clock of the start-up benchmarks (bench/startup.sh, bench/plugin_startup.sh), sourced by
# them: one_start starts a program and reports its time to the shown window and its memory. The
# caller sets work (a folder of its own) and settle (seconds to wait before the memory is read).
# bench_build and bench_screen choose the build and the screen both measure on.

# The build to measure, in $build ($build_type): QM_BENCH_BUILD_DIR as it is, else the one
# tools/run makes (build/, or QM_BUILD_DIR), configured as tools/run does when it is not yet;
# the targets named are built.
bench_build() {
  if [ -n "${QM_BENCH_BUILD_DIR:-}" ]; then
    build=$QM_BENCH_BUILD_DIR
  else
    build=$QM_BUILD_DIR
    # A tree tools/run or tools/test configured is built as it is (its warnings setting among it).
    [ -f "$build/CMakeCache.txt" ] || qm_configure >/dev/null
  fi
  QM_BUILD_DIR=$build qm_build --target "$@" >/dev/null
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
}

# The screen the programs show on ($screen): a virtual screen with a window manager (Xvfb and
# openbox, QM_BENCH_DISPLAY or :58), offscreen when QM_STARTUP_OFFSCREEN=1 or they are missing.
bench_screen() {
  if [ "${QM_STARTUP_OFFSCREEN:-}" != 1 ] && command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
    display=${QM_BENCH_DISPLAY:-:58}
    qm_virtual_screen "$display"
    screen="virtual screen $display with openbox"
  else
    export QT_QPA_PLATFORM=offscreen
    screen="offscreen"
  fi
}

# A pause without starting a process each time: read with a timeout from a pipe nobody writes.
exec {pause}<> <(:)

# One start: prints "<milliseconds> <resident kB at the ready report> <resident kB $settle s later>".
one_start() {
  local ready=$work/ready start pid now rss settled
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
  # after its first picture begins at once, faster than the reading here could follow.
  rss=$(awk '/^VmRSS/ {print $2}' "$ready")
  read -rt "$settle" -u "$pause" || true
  settled=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [ -z "$settled" ]; then
    echo "$1 ended within $settle s of showing its window" >&2
    exit 1
  fi
  [ -n "$rss" ] || rss=$settled
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$now" -v r="$rss" -v s="$settled" 'BEGIN { printf "%.1f %d %d\n", (b - a) * 1000, r, s }'
}

# The median of a column of numbers.
median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
