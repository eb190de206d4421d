#!/usr/bin/env bash
# A line break typed and undone in a large PHP file, in Quillmere and in geany in the same run:
# how long the window stays frozen after each key. Both open the same file (WordPress's PHP
# files joined until it holds MB megabytes, as bench/open-large.sh makes it) on a virtual screen
# with a window manager and a fresh settings folder; once it is shown and settled the caret goes
# to about the middle of the file (Ctrl+End, then Page Up for half the file), and ROUNDS times
# Return is pressed, then Ctrl+Z, each followed by a pause of 1.5 s (a user's pause: a large
# file's re-parse runs in it). The program's main thread is traced (strace of its polls): the
# time it stays away from its event loop is time the window neither repaints nor answers
# (bench/ui_stalls.py reads such a trace the same way). Printed for each program and key: the
# median and the longest of the longest freeze within 1.4 s of each key, and the machine's load.
#
#   bench/undo-large.sh [MB] [ROUNDS]        (defaults 10 and 6)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release; QM_BENCH_PROGRAM names a quillmere program to run instead
# (a copy of an older build's bin folder, to measure old and new in turns), built by no one.
# QM_BENCH_DISPLAY the virtual screen (default :59).
# QM_BENCH_ONLY=qm measures Quillmere alone.
# Needs geany, xdotool, Xvfb, openbox, strace and python3.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

mb=${1:-10}
rounds=${2:-6}
display=${QM_BENCH_DISPLAY:-:59}
programs=(qm geany)
[ "${QM_BENCH_ONLY:-}" = qm ] && programs=(qm)
for tool in geany xdotool Xvfb openbox strace; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

qm_bench_program
qm=$QM_BENCH_QM
wordpress=$(qm_wordpress_folder)

work=$(mktemp -d /tmp/qm_undolarge.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
large=$work/large.php
qm_join_wordpress_php "$large" "$wordpress" $((mb * 1000000))
lines=$(wc -l <"$large")

qm_virtual_screen "$display"

# Opens the file in the program ($1: qm or geany), waits until it is shown and settled, puts the
# caret in the middle and types the rounds; the trace goes to $work/$1.trace, the time each key
# was sent to $work/$1.keys ("<key> <epoch seconds>" a line).
run() {
  local conf pid main trace_pid
  conf=$(mktemp -d "$work/conf.XXXXXX")
  if [ "$1" = qm ]; then
    QM_USER_DATA=$conf/data QM_REGISTRY_FILE=$conf/registry.xml "$qm" "$large" >/dev/null 2>&1 &
  else
    geany -c "$conf" -i "$large" >/dev/null 2>&1 &
  fi
  pid=$!
  # Shown: one window (the question before a long file answered with Enter).
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { echo "$1 ended before it showed the file" >&2; return 1; }
    mapfile -t shown < <(qm_screen_windows)
    if [ "${#shown[@]}" -gt 1 ]; then
      xdotool windowactivate --sync "${shown[-1]%% *}" key Return 2>/dev/null || true
    elif [ "${#shown[@]}" -eq 1 ]; then
      break
    fi
    sleep 0.1
  done
  sleep 1
  qm_wait_settled "$pid"
  main=$(qm_screen_windows | head -n 1 | cut -d' ' -f1)
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.5
  qm_caret_to_middle "$main" "$lines"
  sleep 1
  qm_wait_settled "$pid"
  strace -p "$pid" -ttt -T -e trace=poll,ppoll -o "$work/$1.trace" 2>/dev/null &
  trace_pid=$!
  sleep 1
  : >"$work/$1.keys"
  local key
  for ((r = 0; r < rounds; r++)); do
    for key in Return ctrl+z; do
      echo "$key $EPOCHREALTIME" >>"$work/$1.keys"
      xdotool key --delay 0 "$key"
      sleep 1.5
    done
  done
  kill "$trace_pid" 2>/dev/null || true
  wait "$trace_pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for p in "${programs[@]}"; do
  run "$p"
done

/usr/bin/python3 - "$work" "$lines" "${programs[@]}" <<'EOF'
import re, statistics, sys
work, lines, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
print("File: %s lines of WordPress PHP; Return and Ctrl+Z in the middle, 1.5 s apart" % lines)
for program in programs:
    polls = []
    for line in open("%s/%s.trace" % (work, program)):
        fields = line.split(None, 1)
        if len(fields) < 2 or not re.match(r"p?poll\(", fields[1]):
            continue
        took = re.search(r"<(\d+\.\d+)>\s*$", line)
        polls.append((float(fields[0]), float(took.group(1)) if took else 0.0))
    gaps = [(at + took, following - (at + took)) for (at, took), (following, _) in zip(polls, polls[1:])]
    frozen = {}
    for line in open("%s/%s.keys" % (work, program)):
        key, sent = line.split()
        sent = float(sent)
        longest = max([gap for ended, gap in gaps if sent - 0.05 <= ended + gap and ended <= sent + 1.4] + [0.0])
        frozen.setdefault(key, []).append(longest * 1000)
    name = "Quillmere" if program == "qm" else program
    for key, values in frozen.items():
        print("%-10s %-7s longest freeze after the key: median %.0f ms, worst %.0f ms (%s)" %
              (name + ":", key, statistics.median(values), max(values), " ".join("%.0f" % v for v in values)))
EOF
printf 'Build: %s\n' "$QM_BENCH_BUILD"
printf 'Machine load (1, 5, 15 min): %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
