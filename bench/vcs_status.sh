#!/bin/bash
# The version-control runner against git itself: a generated working copy of 50,000 files in 500
# folders, 1% of them changed and 20,000 untracked (some 20,500 lines of `git status
# --porcelain`), shown line by line in the "Output" bar of the running program (offscreen).
#   bench/vcs_status.sh [RUNS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${QM_BUILD_DIR:-$ROOT/build}/bin
WORK=$(mktemp -d /tmp/qm_vcs_status_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
mkdir -p "$HOME" "$WORK/copy"
git config --global user.name "Bench" && git config --global user.email bench@example.org
cd "$WORK/copy"
git init -q
python3 - <<'PY'
import os
for d in range(500):
    folder = f"site/part{d // 10:02d}/dir{d:03d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        with open(f"{folder}/file{f:03d}.php", "w") as out:
            out.write(f"<?php\n// {d} {f}\n")
PY
git add -A && git commit -qm "start"
python3 - <<'PY'
import os
n = 0
for d in range(500):
    folder = f"site/part{d // 10:02d}/dir{d:03d}"
    with open(f"{folder}/file000.php", "a") as out:   # 1% changed: 500 files
        out.write("// changed\n")
    for f in range(40):                                # 20,000 untracked
        with open(f"{folder}/new{f:02d}.php", "w") as out:
            out.write("<?php\n")
PY
git -c status.showUntrackedFiles=all status --porcelain > /dev/null
git config status.showUntrackedFiles all
"$BIN/bench_vcs_status" "$WORK/copy" "${1:-7}"
