#!/usr/bin/env bash
# What the PHP debugger engine costs one request that stops nowhere: a tiny page served by PHP's
# built-in server (php -S), fetched 200 times over loopback in each mode below, with and without
# OPcache; it prints the median time of a request and what the engine adds to plain php -S:
#   plain        php -n -S
#   connected    the engine loaded and connected to a stub IDE (bench_engine_stub_ide) that lets
#                every request run ("continue", with a breakpoint on every line of a file the page
#                never runs): the connection is kept between requests, each of which announces
#                itself and takes its command
#   silent       the engine loaded, its port held by a program that never answers
# Goals: connected at most 2 ms more than plain, silent at most 200 ms more (the engine gives such
# a port up after 200 ms).
#
# Usage: bench/engine_request.sh [BUILD_DIR]   (an optimised build: tools/common.sh's default)
set -euo pipefail
. "$(dirname "$0")/engine_common.sh" "$@"
mkdir "$work/www"
echo '<?php echo "page ", 6 * 7;' > "$work/www/page.php"

ide_port=$(free_port)
silent_port=$(free_port)
"$stub" "$ide_port" "$key" "${elsewhere_args[@]}" > "$work/stub.out" &
python3 -c 'import socket, sys, time
l = socket.socket(); l.bind(("127.0.0.1", int(sys.argv[1]))); l.listen(1000); time.sleep(86400)' "$silent_port" &
sleep 0.5

# Median milliseconds of a request to the server at the port, after a few to warm it.
measure() {
  python3 - "$1" "$2" <<'PY'
import sys, time, urllib.request
url = "http://127.0.0.1:%s/page.php" % sys.argv[1]
count = int(sys.argv[2])
for _ in range(3):
    urllib.request.urlopen(url).read()
times = []
for _ in range(count):
    start = time.perf_counter()
    body = urllib.request.urlopen(url).read()
    times.append((time.perf_counter() - start) * 1000)
    assert body == b"page 42", body
times.sort()
print("%.3f" % times[len(times) // 2])
PY
}

serve() { # port, php arguments...: starts php -S and waits until it answers
  local port=$1; shift
  php -n "$@" -S "127.0.0.1:$port" -t "$work/www" > /dev/null 2>&1 &
  for _ in $(seq 100); do
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.1)' "$port" 2> /dev/null && return
    sleep 0.05
  done
  echo "php -S did not start at $port" >&2; exit 1
}

printf '%-10s %12s %22s %22s\n' opcache plain connected silent
for opcache in off on; do
  extra=()
  [ "$opcache" = on ] && extra=(-d zend_extension=opcache -d opcache.enable=1)
  declare -A med=()
  for mode in plain connected silent; do
    port=$(free_port)
    case $mode in
      plain) serve "$port" "${extra[@]}" ;;
      connected) serve "$port" "${extra[@]}" "${engine_args[@]}" -d "qmport=$ide_port" ;;
      silent) serve "$port" "${extra[@]}" "${engine_args[@]}" -d "qmport=$silent_port" ;;
    esac
    count=200
    [ "$mode" = silent ] && count=10
    med[$mode]=$(measure "$port" "$count")
    kill %% 2>/dev/null || true
  done
  printf '%-10s %10.3fms' "$opcache" "${med[plain]}"
  for mode in connected silent; do
    printf ' %9.3fms (%+8.3fms)' "${med[$mode]}" "$(awk -v a="${med[$mode]}" -v b="${med[plain]}" 'BEGIN { print a - b }')"
  done
  echo
done
if grep -q '^stopped' "$work/stub.out"; then
  echo "FAULT: the engine stopped at a breakpoint of a file the page never runs" >&2
  exit 1
fi
