#!/usr/bin/env bash
# How the running Quillmere copes with a later start that hands it many files at once. For each
# count given, a running instance is started offscreen in a folder of its own, a second start
# hands it that many small PHP files, and the running instance is watched until it says that
# every handed-over file is open (the state file it writes for tests), then until a second passes
# in which it uses under a fifth of a processor, then while it ends on SIGTERM. Printed per count:
# the processor and wall time until every file was open and until it was idle, how many of the
# files it names as open, the wall time it took to end, the machine's load, and the second
# start's exit code (0: every file was taken). On a busy machine compare processor times.
#
#   bench/handover.sh [COUNT...]       (default 1000 5000)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured and built here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 5000)
# The whole program: its plug-ins are loaded at run time, so building only the program could leave
# plug-ins of an older build beside it.
qm_bench_build
program=$QM_BENCH_BUILD/bin/quillmere

for count in "${counts[@]}"; do
  work=$(mktemp -d /tmp/qm_handover.XXXXXX)
  mkdir -p "$work/data" "$work/files"
  for ((i = 1; i <= count; ++i)); do echo "<?php echo $i;" > "$work/files/f$i.php"; done
  (
    export QT_QPA_PLATFORM=offscreen QM_USER_DATA=$work/data QM_REGISTRY_FILE=$work/data/registry.db
    QM_TEST_READY_FILE=$work/ready "$program" > "$work/first.log" 2>&1 &
    first=$!
    trap 'kill $first 2>/dev/null || true; wait $first 2>/dev/null || true; rm -rf "$work"' EXIT
    while [ ! -f "$work/ready" ]; do sleep 0.1; done
    rm -f "$work/ready" # written again once the handed-over files are all open
    cpu() { awk '{print $14 + $15}' "/proc/$first/stat"; }
    cd "$work/files"
    start_cpu=$(cpu)
    start=$(date +%s.%N)
    rc=0
    "$program" $(ls f*.php) > "$work/second.log" 2>&1 || rc=$?
    for ((k = 0; k < 36000; ++k)); do [ -f "$work/ready" ] && break; sleep 0.1; done
    open_cpu=$(cpu)
    open_at=$(date +%s.%N)
    opened=$(grep -c '^document: ' "$work/ready" 2>/dev/null || true)
    last=$open_cpu
    idle_at=$open_at
    while true; do
      sleep 1
      now=$(cpu)
      [ $((now - last)) -lt 20 ] && break
      last=$now
      idle_at=$(date +%s.%N)
    done
    ticks=$(getconf CLK_TCK)
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    end_start=$(date +%s.%N)
    kill -TERM $first
    wait $first || true
    end_at=$(date +%s.%N)
    printf '%6d files: all open after cpu %6.1f s, wall %6.1f s (%s named open); idle after cpu %6.1f s, wall %6.1f s; ended in %5.1f s; second start exit %d, load %s\n' \
      "$count" "$(echo "($open_cpu - $start_cpu) / $ticks" | bc -l)" "$(echo "$open_at - $start" | bc -l)" "${opened:-0}" \
      "$(echo "($last - $start_cpu) / $ticks" | bc -l)" "$(echo "$idle_at - $start" | bc -l)" \
      "$(echo "$end_at - $end_start" | bc -l)" "$rc" "$load"
  )
done
