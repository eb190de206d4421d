#!/usr/bin/env bash
# Typing into the running program as a user types, against geany in the same run: both open the
# same coloured PHP file of LINES lines (WordPress's PHP files one after another, as
# bench_hostview makes it) on a virtual screen with a window manager and a fresh settings folder.
# Once the file is shown and coloured, the caret goes to about the middle of the file (Ctrl+End,
# then Page Up for half the file) and bench/key_damage.c types x and Backspace in runs, each
# key sent with XTest and timed to the first damage event of the window (the new picture on the
# display server). Printed: each program's key-to-paint p50 and p99 over all its keys, the p99
# against the target (8 ms) and against geany's, the processor time each key cost the program
# (its user-interface thread, and all its threads with the work a key leaves for later: from the
# kernel's run times across the typing), and the machine's load. Processor time is what to
# compare between builds on a loaded machine, where wall-clock p99 is noisy.
#
#   bench/keys-running.sh [LINES] [RUNS]        (defaults 100000 and 2)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release; QM_BENCH_PROGRAM names a quillmere program to run instead
# (see qm_bench_program in tools/common.sh). QM_BENCH_DISPLAY the virtual screen (default :58).
# QM_BENCH_KEYS names the two keys typed in turn (X key names; default "x BackSpace"):
# "Return BackSpace" times a line break and its removal, which moves every line after the caret
# (e.g. `QM_BENCH_KEYS="Return BackSpace" bench/keys-running.sh 300000` for the 10 MB file).
# QM_BENCH_PERF=FILE records the program's typing with `perf record -g` into FILE;
# QM_BENCH_PERF_ARGS replaces -g ("--call-graph dwarf": the build keeps no frame pointers).
# Needs geany, xdotool, Xvfb, openbox, a C compiler and the X headers of libxtst and libxdamage.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

lines=${1:-100000}
read -r -a keys <<<"${QM_BENCH_KEYS:-x BackSpace}"
runs=${2:-2}
display=${QM_BENCH_DISPLAY:-:58}
for tool in geany xdotool Xvfb openbox cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
pkg-config --exists x11 xtst xdamage || qm_bench_install libxtst-dev libxdamage-dev

qm_bench_program
qm=$QM_BENCH_QM
wordpress=$(qm_wordpress_folder)

work=$(mktemp -d /tmp/qm_keys.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/key_damage" "$QM_ROOT/bench/key_damage.c" $(pkg-config --cflags --libs x11 xtst xdamage)

file=$work/wordpress.php
/usr/bin/python3 - "$wordpress" "$lines" "$file" <<'EOF'
import pathlib, sys
folder, lines, out = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
files = sorted(p for p in folder.rglob("*.php") if p.is_file())
text, count = [], 0
while count < lines and files:
    for f in files:
        data = f.read_bytes()
        parts = data.split(b"\n")
        if data.endswith(b"\n"):
            parts.pop()
        for line in parts:
            if count >= lines:
                break
            text.append(line.rstrip(b"\r") + b"\n")
            count += 1
        if count >= lines:
            break
pathlib.Path(out).write_bytes(b"".join(text))
EOF

qm_virtual_screen "$display"

# The nanoseconds the process $1 has run so far: its first thread's (the kernel's run time of
# it), and all its threads' (user and system time, to the clock tick, with that of the threads
# that have ended: a background pass runs on a thread of its own that ends with it).
run_time() {
  local main
  main=$(cut -d' ' -f1 "/proc/$1/task/$1/schedstat")
  sed 's/.*) //' "/proc/$1/stat" |
    awk -v main="$main" -v hz="$(getconf CLK_TCK)" '{ printf "%s %.0f\n", main, ($12 + $13) * 1e9 / hz }'
}

# Opens the file in the program ($1: qm or geany), waits until it is shown and coloured, puts
# the caret in the middle and types; the times go to $work/$1, the processor time of the
# typing to $work/$1.cpu ("main-thread-ns all-threads-ns keys" a line).
run() {
  local conf pid main answered=0 settled=0 last=-1 rss
  conf=$(mktemp -d "$work/conf.XXXXXX")
  if [ "$1" = qm ]; then
    QM_USER_DATA=$conf/data QM_REGISTRY_FILE=$conf/registry.xml "$qm" "$file" >/dev/null 2>&1 &
  else
    geany -c "$conf" -i "$file" >/dev/null 2>&1 &
  fi
  pid=$!
  # Shown and settled: one window (the question before a long file answered with Enter) whose
  # resident memory has not grown for three seconds in a row.
  for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || { echo "$1 ended before it showed the file" >&2; return 1; }
    mapfile -t shown < <(qm_screen_windows)
    if [ "${#shown[@]}" -gt 1 ]; then
      xdotool windowactivate --sync "${shown[-1]%% *}" key Return 2>/dev/null || true
      answered=1
    elif [ "${#shown[@]}" -eq 1 ]; then
      rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
      if [ "$rss" -le "$last" ]; then settled=$((settled + 1)); else settled=0; fi
      last=$rss
      [ "$settled" -ge 30 ] && break
    fi
    sleep 0.1
  done
  [ "$1" = geany ] || [ "$answered" = 1 ] || echo "quillmere asked nothing before the file" >&2
  main=$(qm_screen_windows | head -n 1 | cut -d' ' -f1)
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.5
  qm_caret_to_middle "$main" "$lines"
  sleep 2
  local before after perf=()
  if [ "$1" = qm ] && [ -n "${QM_BENCH_PERF:-}" ]; then
    perf record -q ${QM_BENCH_PERF_ARGS:--g} -p "$pid" -o "$QM_BENCH_PERF" >/dev/null 2>&1 &
    perf=($!)
    sleep 1
  fi
  before=$(run_time "$pid")
  "$work/key_damage" "$main" 8 25 "${keys[@]}" >"$work/$1.keys"
  after=$(run_time "$pid")
  if [ ${#perf[@]} -gt 0 ]; then
    kill -INT "${perf[0]}"
    wait "${perf[0]}" || true
  fi
  cat "$work/$1.keys" >>"$work/$1"
  echo "$before $after $(wc -l <"$work/$1.keys")" |
    awk '{ print $3 - $1, $4 - $2, $5 }' >>"$work/$1.cpu"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then run qm; run geany; else run geany; run qm; fi
done

/usr/bin/python3 - "$work/qm" "$work/geany" "$lines" "${keys[*]}" <<'EOF'
import sys
def figures(path):
    values = [line.strip() for line in open(path)]
    times = sorted(float(v) for v in values if v != "missed")
    def pct(p):
        return times[min(len(times) - 1, int(p * (len(times) - 1) + 0.5))]
    return pct(0.5), pct(0.99), len(times), len(values) - len(times)
def cpu(path):
    rows = [[float(v) for v in line.split()] for line in open(path)]
    keys = sum(r[2] for r in rows) or 1
    return sum(r[0] for r in rows) / keys / 1e6, sum(r[1] for r in rows) / keys / 1e6
qm, geany = figures(sys.argv[1]), figures(sys.argv[2])
print("File: %s lines of WordPress PHP, keys typed in the middle: %s" % (sys.argv[3], sys.argv[4]))
for name, f, path in (("Quillmere", qm, sys.argv[1]), ("geany", geany, sys.argv[2])):
    print("%-10s key to first damage over %d keys: p50 %.2f ms, p99 %.2f ms%s" %
          (name + ":", f[2], f[0], f[1], " (%d keys not painted)" % f[3] if f[3] else ""))
    print("%-10s processor time a key: %.2f ms on the user-interface thread, %.2f ms in all threads" %
          (("",) + cpu(path + ".cpu")))
print("Quillmere p99 against the target of 8 ms: %.2f; against geany's p99: %.2f" % (qm[1] / 8.0, qm[1] / geany[1]))
EOF
printf 'Machine load (1, 5, 15 min): %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
