#!/usr/bin/env bash
# Downloads as the plug-ins make them (bench_fetch: the fetch streamed to a temporary beside the
# target, its SHA-256 taken as it comes, checked, renamed into place) against curl on the same
# loopback server (python3's http.server, plain and over TLS with a throw-away authority, as the
# plug-in tests' fixture server): a 100 MB file, and 2,000 files of 50 KB fetched one after
# another in one process each. Side by side with hyperfine in one run: bench_fetch against
# `curl -s -o FILE URL && sha256sum FILE` (target at most 1.0 times) and against bare
# `curl -s -o` (target at most 1.15 times); bench_fetch's peak resident memory on the 100 MB file
# (target below 30 MB); and the time from a stop to the end of a trickled transfer against the
# time curl takes to exit after SIGINT on the same transfer (target at most 1.0 times). Prints the
# build type, the load, each median and ratio, and exits 1 when a target is missed.
#
#   bench/fetch.sh [RUNS]        (default 10)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-10}
for tool in hyperfine curl; do
  command -v "$tool" >/dev/null || env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null
done
qm_bench_build bench_fetch
build=$QM_BENCH_BUILD
bench=$build/bin/bench_fetch
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_fetch_bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/files/small" "$work/out" "$work/tls"

head -c $((100 << 20)) /dev/urandom > "$work/files/big.zip"
big_sha=$(sha256sum "$work/files/big.zip" | cut -d' ' -f1)
big_size=$(stat -c %s "$work/files/big.zip")
/usr/bin/python3 - "$work/files/small" <<'PY'
import os, sys
for i in range(2000):
    with open(os.path.join(sys.argv[1], 'f%04d.zip' % i), 'wb') as out:
        out.write(os.urandom(50 * 1024))
PY

# The throw-away authority and the server's certificate, as the fixture server makes them.
(
  cd "$work/tls"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' > server.ext
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Quillmere bench authority" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 2>/dev/null
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile server.ext 2>/dev/null
)

# The server: the files, and /trickle, 100 MB announced and sent 64 KB every 20 ms.
cat > "$work/server.py" <<'PY'
import http.server, os, ssl, sys, time
root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        if self.path != '/trickle':
            return super().do_GET()
        self.send_response(200)
        self.send_header('Content-Length', str(100 << 20))
        self.end_headers()
        try:
            while True:
                self.wfile.write(b't' * 65536)
                self.wfile.flush()
                time.sleep(0.02)
        except OSError:
            pass
class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    def handle_error(self, *a):
        pass
server = Server(('127.0.0.1', 0), Handler)
if cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('PORT %d' % server.server_address[1], flush=True)
server.serve_forever()
PY
# Started in this shell, not in a command substitution: the pid must reach the list the cleanup
# kills (from a subshell it did not, and the servers outlived the bench).
start_server() {
  /usr/bin/python3 "$work/server.py" "$work/files" "$2" "$3" > "$work/$1.out" &
  pids+=($!)
  for _ in $(seq 100); do grep -q PORT "$work/$1.out" 2>/dev/null && break; sleep 0.1; done
}
server_port() { awk '/PORT/ {print $2}' "$work/$1.out"; }
start_server plain "" ""
start_server tls "$work/tls/server.pem" "$work/tls/server.key"
plain_port=$(server_port plain)
tls_port=$(server_port tls)
export QM_TEST_OFFLINE=1 QM_TEST_CA_FILE=$work/tls/ca.pem

echo "Build: $build ($build_type)"
echo "Machine load (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) cores"
failed=0
median_of() { /usr/bin/python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results']; print(' '.join('%.4f' % x['median'] for x in r))" "$1"; }
judge() { # name ours curl+sha curl
  /usr/bin/python3 - "$@" <<'PY'
import sys
name, ours, sha, bare = sys.argv[1], *map(float, sys.argv[2:5])
r1, r2 = ours / sha, ours / bare
print('%-28s bench_fetch %.3f s, curl+sha256sum %.3f s (ratio %.2f, target 1.00), curl %.3f s (ratio %.2f, target 1.15)'
      % (name, ours, sha, r1, bare, r2))
sys.exit(0 if r1 <= 1.0 and r2 <= 1.15 else 1)
PY
}

for scheme in http https; do
  port=$plain_port; curl_ca=()
  if [ "$scheme" = https ]; then port=$tls_port; curl_ca=(--cacert "$work/tls/ca.pem"); fi
  url=$scheme://127.0.0.1:$port
  # One file of 100 MB.
  hyperfine -N -r "$runs" -w 1 --export-json "$work/big-$scheme.json" \
    "$bench $url/big.zip $work/out/ours.zip $big_sha $big_size" \
    "sh -c 'curl -s ${curl_ca[*]} -o $work/out/curl.zip $url/big.zip && sha256sum $work/out/curl.zip'" \
    "curl -s ${curl_ca[*]} -o $work/out/bare.zip $url/big.zip" >/dev/null
  judge "100 MB over $scheme" $(median_of "$work/big-$scheme.json") || failed=1
  # 2,000 files of 50 KB, one after another, in one process each side.
  : > "$work/list-$scheme"; : > "$work/curl-$scheme"
  for f in "$work"/files/small/*.zip; do
    name=$(basename "$f")
    echo "$url/small/$name $work/out/o-$name $(sha256sum "$f" | cut -d' ' -f1)" >> "$work/list-$scheme"
    printf 'url = "%s"\noutput = "%s"\n' "$url/small/$name" "$work/out/c-$name" >> "$work/curl-$scheme"
  done
  hyperfine -N -r "$runs" -w 1 --export-json "$work/small-$scheme.json" \
    "$bench --list $work/list-$scheme" \
    "sh -c 'curl -s ${curl_ca[*]} -K $work/curl-$scheme && sha256sum $work/out/c-*.zip >/dev/null'" \
    "curl -s ${curl_ca[*]} -K $work/curl-$scheme" >/dev/null
  judge "2,000 x 50 KB over $scheme" $(median_of "$work/small-$scheme.json") || failed=1
done

rss=$(/usr/bin/time -f %M "$bench" "http://127.0.0.1:$plain_port/big.zip" "$work/out/rss.zip" "$big_sha" 2>&1 >/dev/null | tail -1)
echo "Peak resident memory of bench_fetch on 100 MB: $((rss / 1024)) MB (target below 30 MB)"
[ "$rss" -lt $((30 * 1024)) ] || failed=1

# From the stop to the end: ours as bench_fetch measures it, curl's from SIGINT to its exit, both
# once 4 MB of the trickle have come.
ours_stop=(); curl_stop=()
for _ in $(seq "$runs"); do
  rm -f "$work/out/stop.zip" "$work/out/curl-stop"
  ours_stop+=($("$bench" --cancel-after $((4 << 20)) "http://127.0.0.1:$plain_port/trickle" "$work/out/stop.zip"))
  curl_stop+=($(/usr/bin/python3 - "http://127.0.0.1:$plain_port/trickle" "$work/out/curl-stop" <<'PY'
import os, signal, subprocess, sys, time
p = subprocess.Popen(['curl', '-s', '-o', sys.argv[2], sys.argv[1]])
while not os.path.exists(sys.argv[2]) or os.path.getsize(sys.argv[2]) < (4 << 20):
    time.sleep(0.001)
t = time.monotonic()
p.send_signal(signal.SIGINT)
p.wait()
print('%.1f' % ((time.monotonic() - t) * 1000))
PY
))
done
/usr/bin/python3 - "${ours_stop[*]}" "${curl_stop[*]}" <<'PY' || failed=1
import statistics, sys
ours = statistics.median(map(float, sys.argv[1].split()))
curl = statistics.median(map(float, sys.argv[2].split()))
ratio = ours / curl if curl > 0 else float('inf')
print('From the stop to the end: bench_fetch %.1f ms, curl after SIGINT %.1f ms (ratio %.2f, target 1.00)' % (ours, curl, ratio))
sys.exit(0 if ratio <= 1.0 else 1)
PY
echo "Machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
