#!/usr/bin/env bash
# A Vellum site made by the site creator (bench_vellum_create: the WordPress tree with a Vellum
# installer and a vellum.sql of 100,000 rows, zipped at run time, from a loopback download page, on
# a MariaDB server of its own) against `unzip -q pkg.zip -d dir` and `mariadb db < vellum.sql` in
# the same run (target: at most 1.0 times their time). Prints the build type, the load, the times
# and the ratio; exits 1 when the target is missed.
#
#   bench/vellum_create.sh [ROWS] [RUNS]        (defaults 100000 and 5)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default the tests' build in build/ (the bench
# starts the tests' MariaDB server and fixture server, which only a build with the tests has).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
: "${QM_BENCH_BUILD_DIR:=$QM_ROOT/build}"
export QM_BENCH_BUILD_DIR QM_WORDPRESS_CACHE

rows=${1:-100000}
runs=${2:-5}
qm_bench_build bench_vellum_create
"$QM_BENCH_BUILD/bin/bench_vellum_create" --rows="$rows" --runs="$runs"
