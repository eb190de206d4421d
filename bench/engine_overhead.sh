#!/usr/bin/env bash
# What the PHP debugger engine costs a running script. Four CPU-bound scripts (recursive fib(29),
# nested arithmetic loops, method calls, string building), each run 10 times in every mode below;
# it prints one row per mode with the median processor time (user + system) of each script and its
# ratio to plain PHP, the OPcache rows to plain PHP with OPcache:
#   plain              php -n
#   connected          the engine loaded and connected to a stub IDE (bench_engine_stub_ide) that
#                      lets the script run ("continue") with a breakpoint on every line of a file
#                      the script never runs
#   no IDE             the engine loaded, nothing listening at its port
#   opcache plain      OPcache loaded (opcache.enable_cli=1), no engine
#   opcache connected  OPcache and the engine, connected as above
#   opcache no IDE     OPcache and the engine, nothing listening
#   xdebug             Xdebug 3 (php8.2-xdebug, installed when missing) with xdebug.mode=debug and
#                      xdebug.start_with_request=yes, against a stub DBGp client that answers "run"
# Goal: every row of the engine at most 1.15x its plain row (no IDE: aim 1.02x); it exits 1 when
# a row is over, or when the stub IDE was stopped at all.
# Then the time of one stop report for a frame holding an array of 100,000 strings and 10,000
# linked objects (goal: at most 0.5 s).
#
# Usage: bench/engine_overhead.sh [BUILD_DIR]   (an optimised build: tools/common.sh's default)
set -euo pipefail
. "$(dirname "$0")/engine_common.sh" "$@"

if ! php -n -d zend_extension=xdebug -v 2>/dev/null | grep -q Xdebug; then
  echo "Installing php8.2-xdebug for the comparison" >&2
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends php8.2-xdebug >/dev/null || true
  # The package switches Xdebug on for every php on the machine; this script loads it itself.
  "${sudo[@]}" phpdismod -v 8.2 xdebug || true
fi

cat > "$work/fib.php" <<'PHP'
<?php
function fib($n) { return $n < 2 ? $n : fib($n - 1) + fib($n - 2); }
echo fib(29), "\n";
PHP
cat > "$work/loops.php" <<'PHP'
<?php
$sum = 0;
for ($i = 0; $i < 4000; $i++) {
    for ($j = 0; $j < 1000; $j++) {
        $sum += ($i * $j) % 7;
        $sum -= $j & 3;
    }
}
echo $sum, "\n";
PHP
cat > "$work/methods.php" <<'PHP'
<?php
class Point {
    private $x; private $y;
    public function __construct($x, $y) { $this->x = $x; $this->y = $y; }
    public function add(Point $o) { return new Point($this->x + $o->x, $this->y + $o->y); }
    public function length() { return abs($this->x) + abs($this->y); }
}
$p = new Point(0, 0);
$step = new Point(1, 2);
$total = 0;
for ($i = 0; $i < 1000000; $i++) {
    $p = $p->add($step);
    $total += $p->length();
}
echo $total, "\n";
PHP
cat > "$work/strings.php" <<'PHP'
<?php
$s = '';
for ($i = 0; $i < 1500000; $i++) {
    $s .= 'item' . $i . ',';
    if (strlen($s) > 100000) {
        $s = substr($s, 50000);
    }
}
echo strlen($s), "\n";
PHP
cat > "$work/report.php" <<'PHP'
<?php
$strings = [];
for ($i = 0; $i < 100000; $i++) {
    $strings[] = 'string number ' . $i;
}
$head = null;
for ($i = 0; $i < 10000; $i++) {
    $node = new stdClass; $node->value = $i; $node->next = $head; $head = $node;
}
$a = 1;
$b = 2;
echo "done\n";
PHP

ide_port=$(free_port)
dead_port=$(free_port)
xdebug_port=$(free_port)

"$stub" "$ide_port" "$key" "${elsewhere_args[@]}" > "$work/stub.out" &
stub_pid=$!
python3 - "$xdebug_port" > /dev/null 2>&1 <<'PY' &
# A DBGp client that lets every script run: "run" after init, "stop" when it is stopping.
import socket, sys
listener = socket.socket(); listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(sys.argv[1]))); listener.listen(5)
def packets(conn):
    data = b""
    while True:
        while data.count(b"\0") < 2:
            chunk = conn.recv(65536)
            if not chunk:
                return
            data += chunk
        _, body, data = data.split(b"\0", 2)
        yield body
while True:
    conn, _ = listener.accept()
    n = 0
    for body in packets(conn):
        n += 1
        if b"<init" in body:
            conn.sendall(b"run -i %d\0" % n)
        elif b'status="stopping"' in body:
            conn.sendall(b"stop -i %d\0" % n)
    conn.close()
PY
sleep 0.5

opcache=(-d zend_extension=opcache -d opcache.enable_cli=1)
declare -A modes=(
  [plain]=""
  [connected]="${engine_args[*]} -d qmport=$ide_port"
  [noide]="${engine_args[*]} -d qmport=$dead_port"
  [opcache]="${opcache[*]}"
  [opcache_connected]="${opcache[*]} ${engine_args[*]} -d qmport=$ide_port"
  [opcache_noide]="${opcache[*]} ${engine_args[*]} -d qmport=$dead_port"
  [xdebug]="-d zend_extension=xdebug -d xdebug.mode=debug -d xdebug.start_with_request=yes -d xdebug.client_port=$xdebug_port -d xdebug.client_host=127.0.0.1"
)
declare -A names=([plain]="plain" [connected]="connected" [noide]="no IDE" [opcache]="opcache plain"
  [opcache_connected]="opcache connected" [opcache_noide]="opcache no IDE" [xdebug]="xdebug")
# The row each mode is measured against, and the engine's rows that have a goal.
declare -A base=([plain]=plain [connected]=plain [noide]=plain [opcache]=opcache
  [opcache_connected]=opcache [opcache_noide]=opcache [xdebug]=plain)
goal_modes=(connected noide opcache_connected opcache_noide)
order=(plain connected noide opcache opcache_connected opcache_noide xdebug)
scripts=(fib loops methods strings)

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
time_run() { # prints the processor seconds (user + system) one run took: on a busy machine these
             # vary far less than the time on the clock
  local TIMEFORMAT='%3U %3S' t
  t=$( { time "$@" > /dev/null; } 2>&1 | tail -1)
  awk -v t="$t" 'BEGIN { split(t, a, " "); print a[1] + a[2] }'
}

declare -A med=()
for script in "${scripts[@]}"; do
  # The modes take turns, so that a change in the machine's load falls on all of them alike.
  declare -A times=()
  for i in $(seq 10); do
    for m in "${order[@]}"; do
      # shellcheck disable=SC2086
      times[$m]+="$(time_run php -n ${modes[$m]} "$work/$script.php") "
    done
  done
  for m in "${order[@]}"; do
    med[$m,$script]=$(tr ' ' '\n' <<< "${times[$m]}" | grep . | median)
  done
  unset times
done

over=()
printf '%-18s' mode; for script in "${scripts[@]}"; do printf ' %17s' "$script"; done; echo
for m in "${order[@]}"; do
  printf '%-18s' "${names[$m]}"
  for script in "${scripts[@]}"; do
    ratio=$(awk -v a="${med[$m,$script]}" -v b="${med[${base[$m]},$script]}" 'BEGIN { printf "%.2f", a / b }')
    printf ' %7.3fs (%5.2fx)' "${med[$m,$script]}" "$ratio"
    if [[ " ${goal_modes[*]} " == *" $m "* ]] && awk -v r="$ratio" 'BEGIN { exit !(r > 1.15) }'; then
      over+=("${names[$m]} $script ${ratio}x")
    fi
  done
  echo
done
if grep -q '^stopped' "$work/stub.out"; then
  echo "FAULT: the engine stopped at a breakpoint of a file the scripts never run:" >&2
  grep '^stopped' "$work/stub.out" | head -3 >&2
  over+=("stops elsewhere")
fi

# The stop report: the stub stops at the first line and times the report of the second.
kill "$stub_pid" 2>/dev/null || true
wait "$stub_pid" 2>/dev/null || true
report_port=$(free_port)
"$stub" "$report_port" "$key" "$work/report.php" 10 11 > "$work/report.out" &
sleep 0.3
php -n "${engine_args[@]}" -d "qmport=$report_port" "$work/report.php" > /dev/null
sleep 0.2
echo "Stop report with 100,000 strings and 10,000 linked objects (goal 0.5 s): $(grep 'stop report' "$work/report.out")"
if [ ${#over[@]} -gt 0 ]; then
  echo "Over the goal of 1.15x: ${over[*]}" >&2
  exit 1
fi
