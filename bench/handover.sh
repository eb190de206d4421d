#!/usr/bin/env bash
# How the running Quillmere copes with a later start that hands it many files at once. For each
# count given, a running instance is started offscreen in a folder of its own, a second start
# hands it that many small PHP files, and the running instance is watched until a second passes
# in which it uses under a fifth of a processor. Printed per count: the processor time the
# running instance spent and the wall time until it was idle, with the machine's load, and the
# second start's exit code (0: every file was taken).
#
#   bench/handover.sh [COUNT...]       (default 1000 5000)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 5000)
qm_bench_build quillmere Editor Synx
program=$QM_BENCH_BUILD/bin/quillmere

for count in "${counts[@]}"; do
  work=$(mktemp -d /tmp/qm_handover.XXXXXX)
  mkdir -p "$work/data" "$work/files"
  for ((i = 1; i <= count; ++i)); do echo "<?php echo $i;" > "$work/files/f$i.php"; done
  (
    export QT_QPA_PLATFORM=offscreen QM_USER_DATA=$work/data QM_REGISTRY_FILE=$work/data/registry.db
    QM_TEST_READY_FILE=$work/ready "$program" > "$work/first.log" 2>&1 &
    first=$!
    trap 'kill $first 2>/dev/null; wait $first 2>/dev/null; rm -rf "$work"' EXIT
    while [ ! -f "$work/ready" ]; do sleep 0.1; done
    cpu() { awk '{print $14 + $15}' "/proc/$first/stat"; }
    cd "$work/files"
    start_cpu=$(cpu)
    start=$(date +%s.%N)
    rc=0
    "$program" $(ls f*.php) > "$work/second.log" 2>&1 || rc=$?
    last=$(cpu)
    idle_at=$(date +%s.%N)
    while true; do
      sleep 1
      now=$(cpu)
      [ $((now - last)) -lt 20 ] && break
      last=$now
      idle_at=$(date +%s.%N)
    done
    ticks=$(getconf CLK_TCK)
    printf '%6d files: cpu %6.1f s, busy %6.1f s, second start exit %d, load %s\n' "$count" \
      "$(echo "($last - $start_cpu) / $ticks" | bc -l)" "$(echo "$idle_at - $start" | bc -l)" "$rc" \
      "$(cut -d' ' -f1-3 /proc/loadavg)"
  )
done
