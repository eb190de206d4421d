# Sourced by bench/engine_overhead.sh and bench/engine_request.sh: the build they measure, the
# engine and the stub IDE in it, a private work folder removed at the end with every program
# started in the background, a key, and free loopback ports.
#
# Usage (from the sourcing script): . "$(dirname "$0")/engine_common.sh" "$@"
# Sets root, build, engine, stub, work, key and engine_args (the php arguments that load the
# engine with the key); defines free_port.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QM_BUILD_DIR:-$root/build}}
engine=$build/bin/php_qm_step_8_2_nts_x64.so
stub=$build/bin/bench_engine_stub_ide
[ -f "$engine" ] || { echo "no engine at $engine (build with php8.2-dev installed)" >&2; exit 1; }
[ -x "$stub" ] || { echo "no stub IDE at $stub" >&2; exit 1; }

# The build type and the machine's load, which the figures depend on.
echo "build: $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null), load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

work=$(mktemp -d)   # mode 0700
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

key=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
engine_args=(-d "extension=$engine" -d "qmkey=$key")
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# A file no benchmark script runs, with a breakpoint on each of its lines in the connected modes:
# on every line number the scripts have (16 at the most), so the engine has to tell the files apart.
elsewhere=$work/elsewhere.php
{ echo "<?php"; for i in $(seq 2 16); do echo "\$line$i = $i;"; done; } > "$elsewhere"
elsewhere_args=(--elsewhere "$elsewhere" 1 16)
