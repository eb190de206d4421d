#!/usr/bin/env bash
# Unpacking as the plug-ins do it (bench_unzip, bench_untar) against the real tools, side by side
# with hyperfine in one run, each into a fresh folder: the WordPress tree the tests unpack
# (QM_WORDPRESS_CACHE) and Qt's headers (/usr/include/x86_64-linux-gnu/qt6), zipped with
# `zip -r -q` and packed with `tar czf` at run time; bench_unzip against `unzip -q -o` and
# `bsdtar -xf`, bench_untar against `tar -xzf`; `diff -r` of the trees afterwards. Prints the
# medians and ratios (target at most 1.0 times unzip's and tar's) and exits 1 over a target.
#
#   bench/unzip.sh [RUNS]        (default 5)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default a Release build in build-release/.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}
for tool in hyperfine bsdtar zip unzip; do
  pkg=$tool; [ "$tool" = bsdtar ] && pkg=libarchive-tools
  command -v "$tool" >/dev/null || env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null
done
qm_bench_build bench_unzip bench_untar
build=$QM_BENCH_BUILD
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d /tmp/qm_unzip_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

trees=()
wp=${QM_WORDPRESS_CACHE:-$HOME/.cache/quillmere/wordpress}/usr/share/wordpress
[ -d "$wp" ] && trees+=("wordpress:$wp")
[ -d /usr/include/x86_64-linux-gnu/qt6 ] && trees+=("qt6:/usr/include/x86_64-linux-gnu/qt6")
echo "Build: $build ($build_type)"
echo "Machine load (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) cores"
failed=0
for entry in "${trees[@]}"; do
  name=${entry%%:*}; dir=${entry#*:}
  (cd "$(dirname "$dir")" && zip -r -q "$work/$name.zip" "$(basename "$dir")" && tar czf "$work/$name.tar.gz" "$(basename "$dir")")
  hyperfine -N -r "$runs" -w 1 --export-json "$work/$name-zip.json" \
    --prepare "rm -rf $work/o1 $work/o2 $work/o3" \
    "$build/bin/bench_unzip $work/$name.zip $work/o1" \
    "unzip -q -o $work/$name.zip -d $work/o2" \
    "sh -c 'mkdir -p $work/o3 && bsdtar -xf $work/$name.zip -C $work/o3'" >/dev/null
  rm -rf "$work/o1" "$work/o2"
  "$build/bin/bench_unzip" "$work/$name.zip" "$work/o1" && unzip -q -o "$work/$name.zip" -d "$work/o2"
  diff -r "$work/o1" "$work/o2" >/dev/null || { echo "$name: the trees differ"; failed=1; }
  hyperfine -N -r "$runs" -w 1 --export-json "$work/$name-tar.json" \
    --prepare "rm -rf $work/t1 $work/t2" \
    "$build/bin/bench_untar $work/$name.tar.gz $work/t1" \
    "sh -c 'mkdir -p $work/t2 && tar -xzf $work/$name.tar.gz -C $work/t2'" >/dev/null
  rm -rf "$work/t1" "$work/t2" && mkdir -p "$work/t2"
  "$build/bin/bench_untar" "$work/$name.tar.gz" "$work/t1" && tar -xzf "$work/$name.tar.gz" -C "$work/t2"
  diff -r "$work/t1" "$work/t2" >/dev/null || { echo "$name: the tar trees differ"; failed=1; }
  /usr/bin/python3 - "$name" "$work/$name-zip.json" "$work/$name-tar.json" <<'PY' || failed=1
import json, sys
name = sys.argv[1]
z = [r['median'] for r in json.load(open(sys.argv[2]))['results']]
t = [r['median'] for r in json.load(open(sys.argv[3]))['results']]
print('%-10s bench_unzip %.3f s, unzip -q %.3f s (ratio %.2f, target 1.00), bsdtar %.3f s; bench_untar %.3f s, tar -xzf %.3f s (ratio %.2f, target 1.00)'
      % (name, z[0], z[1], z[0] / z[1], z[2], t[0], t[1], t[0] / t[1]))
sys.exit(0 if z[0] <= z[1] and t[0] <= t[1] else 1)
PY
done
echo "Machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
