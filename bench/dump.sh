#!/usr/bin/env bash
# The export writer against the MariaDB tools in one run (bench_dump, which starts a MariaDB
# server of its own and makes a table of 10^6 rows): the SQL dump against
# `mariadb-dump --single-transaction` with both files imported back and checked by CHECKSUM TABLE
# (targets: at most 1.2 times the tool's time, peak resident memory under 100 MB), then the CSV
# export against `mariadb -B -N -e 'SELECT ...'` (target 1.2 times). Prints the build type, the
# load, the times, the ratios and the peaks; exits 1 when a target is missed.
#
#   bench/dump.sh [ROWS]        (default 1000000)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default the tests' build in build/ (the bench
# starts the tests' MariaDB server, which only a build with the tests has).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
: "${QM_BENCH_BUILD_DIR:=$QM_ROOT/build}"
export QM_BENCH_BUILD_DIR

rows=${1:-1000000}
qm_bench_build bench_dump
bench=$QM_BENCH_BUILD/bin/bench_dump
status=0
"$bench" --sql --rows="$rows" || status=1
"$bench" --csv --rows="$rows" || status=1
exit $status
