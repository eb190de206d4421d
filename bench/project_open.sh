#!/usr/bin/env bash
# Opening a project with the real project model (bench_project_open, a headless host) against
# `find ROOT -printf '%p %T@\n'`, warm, on the same trees: a generated tree of 50,000 files in
# 2,500 folders (one folder of 10,000 files among them) and a copy of Debian's WordPress. For
# each tree it prints the model's median open (tree plus change check against a cache with 1 %
# of the files written to), reload with nothing changed and close (which writes the file
# cache), the median of find, and the ratios of each step to find; then the project tree bar's fill
# of the open project against the open, and how many items a reload with one new file touched.
#
#   bench/project_open.sh [RUNS]        (default 5)
#
# QM_BENCH_BUILD_DIR names the build to measure (a tree built with its tests: the bench runs
# the model in the tests' headless application); by default build/ beside this folder.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}
build=${QM_BENCH_BUILD_DIR:-$QM_ROOT/build}
QM_BUILD_DIR=$build qm_build --target bench_project_open >/dev/null
bench=$build/bin/bench_project_open
wordpress=$(qm_wordpress_folder)

work=$(mktemp -d /tmp/qm_projectopen.XXXXXX)
trap 'rm -rf "$work"' EXIT

# 2,500 folders: 50 at the top, 49 below each; the first holds 10,000 files, the other 2,499
# share 40,000. The files are PHP, CSS and JavaScript, with a picture now and then (no project
# file type).
/usr/bin/python3 - "$work/generated" <<'PY'
import os, sys
root = sys.argv[1]
folders = []
for top in range(50):
    folders.append(os.path.join(root, "f%02d" % top))
    for sub in range(49):
        folders.append(os.path.join(root, "f%02d" % top, "s%02d" % sub))
counts = [10000] + [40000 // 2499 + (1 if i < 40000 % 2499 else 0) for i in range(2499)]
kinds = [".php", ".php", ".css", ".js", ".png"]
n = 0
for folder, count in zip(folders, counts):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        with open(os.path.join(folder, "file%05d%s" % (i, kinds[n % len(kinds)])), "w") as f:
            f.write("x")
        n += 1
PY
cp -r "$wordpress" "$work/wordpress"

# The median wall time of find over the tree in milliseconds, after one warming run.
find_ms() {
  local root=$1 times=()
  find "$root" -printf '%p %T@\n' >/dev/null
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    find "$root" -printf '%p %T@\n' >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for tree in generated wordpress; do
  root=$work/$tree
  line=$("$bench" "$root" "$runs")
  find=$(find_ms "$root")
  echo "$tree: $line find_ms=$find" |
    awk '{ for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
           printf "%s files=%s changed=%s open=%sms reload=%sms close=%sms find=%sms open/find=%.2f reload/find=%.2f close/find=%.2f\n",
                  $1, v["files"], v["changed"], v["open_ms"], v["reload_ms"], v["close_ms"], v["find_ms"],
                  v["open_ms"] / v["find_ms"], v["reload_ms"] / v["find_ms"], v["close_ms"] / v["find_ms"]
           printf "%s bar: items=%s fill=%sms fill/open=%.2f; a reload with one new file touched %s items, refilled %s times\n",
                  $1, v["items"], v["fill_ms"], v["fill_ms"] / v["open_ms"], v["reload_touched"], v["reload_refilled"] }'
done
