#!/usr/bin/env bash
# The site creators' dump import against the MariaDB client in one run (bench_sqlimport, which
# starts a MariaDB server of its own, makes a table of 10^6 rows x 10 columns and dumps it with
# mariadb-dump): CMySqlProvisioner's import against `mariadb DB < dump.sql` into fresh databases,
# in turns, each checked by CHECKSUM TABLE (targets: at most 1.0 times the client's time, peak
# resident memory under 50 MB). Prints the build type, the load, the times, the ratio and the
# peak; exits 1 when a target is missed.
#
#   bench/sqlimport.sh [ROWS] [RUNS]        (defaults 1000000 and 3)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default the tests' build in build/ (the bench
# starts the tests' MariaDB server, which only a build with the tests has).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
: "${QM_BENCH_BUILD_DIR:=$QM_ROOT/build}"
export QM_BENCH_BUILD_DIR

rows=${1:-1000000}
runs=${2:-3}
qm_bench_build bench_sqlimport
"$QM_BENCH_BUILD/bin/bench_sqlimport" --rows="$rows" --runs="$runs"
