#!/bin/bash
# Typing into the edit view the program builds, on 100,000 lines of WordPress's PHP files, and
# the memory the open file takes: prints the figures against their targets. Uses the build of
# QM_BUILD_DIR (build/ by default; an optimised one, as tools/test makes).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
folder=$(qm_wordpress_folder)
qm_build --target bench_hostview >/dev/null
QM_WORDPRESS_FOLDER=$folder "$QM_BUILD_DIR/bin/bench_hostview" "$@"
