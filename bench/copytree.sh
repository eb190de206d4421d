#!/usr/bin/env bash
# The site creators' tree copy (the layer's confined copy under CopyFolderTree: one openat per
# folder, copy_file_range per file) against cp -r, side by side with hyperfine in one run, over
# WordPress's tree (Debian's package, unpacked by tools/common.sh) and Qt's headers
# (/usr/include/x86_64-linux-gnu/qt6), each into a fresh folder made before every run. The copies
# are compared with diff -r afterwards. Target: at most 1.0 times cp -r's median. Prints the
# build type, the load, the medians and the ratios; exits 1 when a target is missed or a copy
# differs.
#
#   bench/copytree.sh [RUNS]        (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-15}
command -v hyperfine >/dev/null || qm_bench_install hyperfine
wordpress=$(qm_wordpress_folder)
qt=/usr/include/x86_64-linux-gnu/qt6
qm_bench_build bench_copytree
build=$QM_BENCH_BUILD
bench=$build/bin/bench_copytree
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/qm_copytree.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "Build: ${build_type:-unknown}; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for source in "$wordpress" "$qt"; do
  name=$(basename "$source")
  echo "$name: $(find "$source" -type f | wc -l) files, $(du -sh "$source" | cut -f1)"
  hyperfine -N -r "$runs" -w 2 --export-json "$work/$name.json" \
    --prepare "sh -c 'rm -rf $work/ours $work/cp && mkdir $work/ours $work/cp'" \
    "$bench $source $work/ours" \
    "cp -r $source/. $work/cp" >/dev/null
  # Each run's folders were made afresh before it, so the copies are made once more to compare.
  rm -rf "$work/ours" "$work/cp" && mkdir "$work/ours" "$work/cp"
  "$bench" "$source" "$work/ours"
  cp -r "$source/." "$work/cp"
  # Links are not copied by the site copy (cp -r copies them as links): the trees are equal once
  # cp's copy has lost its links.
  find "$work/cp" -type l -delete
  diff -r "$work/cp" "$work/ours" >/dev/null || { echo "$name: the copy differs from its source"; status=1; }
  /usr/bin/python3 - "$work/$name.json" "$name" <<'PY' || status=1
import json, statistics, sys
ours, cp = (statistics.median(r['times']) for r in json.load(open(sys.argv[1]))['results'])
print('%s: CopyFolderTree %.1f ms, cp -r %.1f ms, ratio %.3f (target at most 1.0)' % (sys.argv[2], ours * 1000, cp * 1000, ours / cp))
sys.exit(0 if ours <= cp else 1)
PY
done
echo "Load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
