#!/usr/bin/env bash
# Opening a large PHP file in Quillmere and in geany, on a virtual screen with a window manager,
# in the same run. The file is WordPress's PHP files joined until it holds MB megabytes. Each
# program is started with the file on its command line and a fresh settings folder; the clock
# runs from the start of the process until its window shows the file coloured, read from the
# screen (bench/screen_watch.py): the count of coloured pixels in the window reaches 80 % of what
# the same program shows, settled, for a small file of the file's first lines. Quillmere asks
# before opening a file over its question size; the watcher answers, and the time the question stood
# is left out. The two programs are started in turn RUNS times, which one first alternating.
# Printed are each one's median time, its resident memory at that moment and once it has settled
# (its processor time all but still for two seconds: a large file's parse runs on for seconds after
# the window shows it), the memory per character of the file (settled, less the program with an
# empty file),
# the median of the pairs' time ratios, and the longest time the window stood frozen from the
# answer to the question until the memory was read settled (bench/ui_stalls.py: the longest time
# the main thread spent away from its event loop, read with strace), and each stall over 100 ms.
#
#   bench/open-large.sh [MB] [RUNS]        (defaults 10 and 3)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release. QM_BENCH_PROGRAM runs a given quillmere instead (a copy
# of an older build's bin folder, to measure old and new in turns). QM_BENCH_DISPLAY the virtual screen (default :57).
# QM_BENCH_CPUS runs both programs on those processors only (a taskset list, "2,3" for a
# two-core machine). QM_BENCH_ASKS_OVER is the size in bytes over which Quillmere asks before
# opening a file (its default setting, 15 MB); the watcher answers the question only then.
# Needs geany, xdotool, xwd (x11-apps), Xvfb, openbox, strace and python3-numpy.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

mb=${1:-10}
asks_over=${QM_BENCH_ASKS_OVER:-15000000}
pin=()
[ -n "${QM_BENCH_CPUS:-}" ] && pin=(taskset -c "$QM_BENCH_CPUS")
runs=${2:-3}
display=${QM_BENCH_DISPLAY:-:57}
watch=$QM_ROOT/bench/screen_watch.py
for tool in geany xdotool xwd Xvfb openbox strace; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "python3-numpy is missing" >&2; exit 1; }

qm_bench_program
qm=$QM_BENCH_QM
wordpress=$(qm_wordpress_folder)

work=$(mktemp -d /tmp/qm_openlarge.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT

# The file: whole PHP files in a fixed order until it holds the size.
large=$work/large.php
qm_join_wordpress_php "$large" "$wordpress" $((mb * 1000000))
chars=$(/usr/bin/python3 -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8", errors="surrogateescape").read()))' "$large")
small=$work/small.php
head -n 120 "$large" >"$small"
empty=$work/empty.php
: >"$empty"

qm_virtual_screen "$display"

# Starts the program on the file ($1: qm or geany, $2: the file) with a fresh settings folder and
# prints its process id.
start() {
  local conf
  conf=$(mktemp -d "$work/conf.XXXXXX")
  if [ "$1" = qm ]; then
    QM_USER_DATA=$conf/data QM_REGISTRY_FILE=$conf/registry.xml "${pin[@]}" "$qm" "$2" >/dev/null 2>&1 &
  else
    "${pin[@]}" geany -c "$conf" -i "$2" >/dev/null 2>&1 &
  fi
  echo $!
}

stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}

# "<coloured pixels> <resident kB>" of the program showing the file, settled.
settled() {
  local pid out
  pid=$(start "$1" "$2")
  out=$(/usr/bin/python3 "$watch" --display "$display" --pid "$pid" --start "$EPOCHREALTIME" --settle 3)
  stop "$pid"
  echo "$out"
}

# One timed open: "<ms to coloured, the question left out> <kB then> <kB settled> <longest
# stall ms>"; the stalls over 100 ms go to $work/stalls.
timed() {
  local pid start out ms dialog kb settled_kb trace_pid stall answered since
  start=$EPOCHREALTIME
  pid=$(start "$1" "$large")
  strace -p "$pid" -ttt -T -e trace=poll,ppoll -o "$work/trace" 2>/dev/null &
  trace_pid=$!
  # Quillmere asks before a long file: what its window shows before the answer (the toolbar,
  # the status bar) is not the file.
  local asks=()
  [ "$1" = qm ] && [ "$(stat -c %s "$large")" -gt "$asks_over" ] && asks=(--after-dialog)
  out=$(/usr/bin/python3 "$watch" --display "$display" --pid "$pid" --start "$start" --threshold "$2" \
    --timeout 180 "${asks[@]}" ${QM_BENCH_SHOTS:+--shot "$QM_BENCH_SHOTS/$1-$EPOCHSECONDS.npy"})
  read -r ms dialog kb _ answered <<<"$out"
  if [ "$ms" = timeout ] || [ "$ms" = ended ]; then
    echo "$1: $out" >&2
    kill "$trace_pid" 2>/dev/null || true
    wait "$trace_pid" 2>/dev/null || true
    stop "$pid"
    echo "nan nan nan nan"
    return
  fi
  sleep 1
  qm_wait_settled "$pid"
  settled_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$trace_pid" 2>/dev/null || true
  wait "$trace_pid" 2>/dev/null || true
  stop "$pid"
  since=$(awk -v s="$start" -v a="${answered:-0}" 'BEGIN { printf "%.3f", s + a / 1000 }')
  /usr/bin/python3 "$QM_ROOT/bench/ui_stalls.py" "$work/trace" --start "$start" --since "$since" >"$work/stall"
  read -r stall _ <"$work/stall"
  tail -n +2 "$work/stall" | sed "s/^/$1 /" >>"$work/stalls"
  echo "$((ms - dialog)) $kb $settled_kb $stall"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

declare -A threshold base_kb
# The first start of a program on a new virtual screen holds far more than later ones (geany's
# first read 98 MB with an empty file, the next ones 44 MB: the toolkit's first look at the
# display maps some 45 MB of files more): each program is started once, unmeasured, so that
# its empty-file memory is what the later starts stand on.
for p in qm geany; do
  settled "$p" "$empty" >/dev/null
done
for p in qm geany; do
  read -r empty_px empty_kb < <(settled "$p" "$empty")
  read -r small_px _ < <(settled "$p" "$small")
  threshold[$p]=$((empty_px + (small_px - empty_px) * 8 / 10))
  base_kb[$p]=$empty_kb
  echo "$p: coloured pixels empty $empty_px, small file $small_px: threshold ${threshold[$p]}" >&2
done

pairs=$work/pairs
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    read -r a a_kb a_settled a_stall < <(timed qm "${threshold[qm]}")
    read -r b b_kb b_settled b_stall < <(timed geany "${threshold[geany]}")
  else
    read -r b b_kb b_settled b_stall < <(timed geany "${threshold[geany]}")
    read -r a a_kb a_settled a_stall < <(timed qm "${threshold[qm]}")
  fi
  echo "run $i: quillmere $a ms ${a_kb} kB ${a_settled} kB stall ${a_stall} ms," \
    "geany $b ms ${b_kb} kB ${b_settled} kB stall ${b_stall} ms" >&2
  echo "$a $a_kb $a_settled $b $b_kb $b_settled $a_stall $b_stall" >>"$pairs"
done

col() { awk -v c="$1" '{ print $c }' "$pairs" | median; }
qm_ms=$(col 1) qm_kb=$(col 2) qm_settled=$(col 3)
ge_ms=$(col 4) ge_kb=$(col 5) ge_settled=$(col 6)
longest() { awk -v c="$1" '{ print $c }' "$pairs" | sort -g | tail -n 1; }
qm_stall=$(longest 7) ge_stall=$(longest 8)
ratio=$(awk '{ print $1 / $4 }' "$pairs" | median)
size=$(stat -c %s "$large")
mbytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
per_char() { awk -v k="$1" -v b="$2" -v c="$chars" 'BEGIN { printf "%.1f", (k - b) * 1024 / c }'; }
printf 'File: %.1f MB, %d characters, %d lines\n' "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$chars" "$(wc -l <"$large")"
printf 'Quillmere: %7.0f ms to a coloured window  RSS %7s MB then, %7s MB settled  %6s bytes/char\n' \
  "$qm_ms" "$(mbytes "$qm_kb")" "$(mbytes "$qm_settled")" "$(per_char "$qm_settled" "${base_kb[qm]}")"
printf 'geany:     %7.0f ms to a coloured window  RSS %7s MB then, %7s MB settled  %6s bytes/char\n' \
  "$ge_ms" "$(mbytes "$ge_kb")" "$(mbytes "$ge_settled")" "$(per_char "$ge_settled" "${base_kb[geany]}")"
printf 'Each with an empty file: Quillmere %s MB, geany %s MB\n' "$(mbytes "${base_kb[qm]}")" "$(mbytes "${base_kb[geany]}")"
printf 'Memory ratio Quillmere/geany (bytes a character, settled): %s\n' \
  "$(awk -v a="$(per_char "$qm_settled" "${base_kb[qm]}")" -v b="$(per_char "$ge_settled" "${base_kb[geany]}")" \
    'BEGIN { printf "%.1f", a / b }')"
printf 'Time ratio Quillmere/geany (target <= 1.0): %.2f\n' "$ratio"
printf 'Longest frozen window over the runs (target <= 100 ms): Quillmere %s ms, geany %s ms\n' "$qm_stall" "$ge_stall"
if [ -s "$work/stalls" ]; then
  echo "Stalls over 100 ms (program, ms from its start, ms frozen):"
  sed 's/^/  /' "$work/stalls"
fi
printf 'Build: %s; processors: %s\n' "$QM_BENCH_BUILD" "${QM_BENCH_CPUS:-all}"
printf 'Machine load (1, 5, 15 min): %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
