#!/usr/bin/env bash
# One big document against its parts: every PHP file of Debian's wordpress
# package (about 15 MB) lexed as one document (the files joined) and file by
# file, by the lexer of PHP documents (markup, PHP, JavaScript and CSS joined;
# bench_phplex) in the same process set-up. Prints the processor time (user and
# system: a large document's memory is faulted in page by page) of each side,
# the median of RUNS (the two sides run in turn), the machine's load, their ratio (target: one document at most 1.2 times the files
# one by one) and the peak memory of the one-document run per character of
# text (target: at most 40 bytes).
#
#   bench/phplex-onedoc.sh [RUNS]           (default 7)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside
# build/, configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-7}
folder=$(qm_wordpress_folder)

qm_bench_build bench_phplex
build=$QM_BENCH_BUILD

work=$(mktemp -d /tmp/qm_phplex_onedoc.XXXXXX)
trap 'rm -rf "$work"' EXIT
find "$folder" -name '*.php' -type f | sort >"$work/files"
xargs cat <"$work/files" >"$work/all.php"
chars=$(iconv -f UTF-8 -t UTF-32LE <"$work/all.php" 2>/dev/null | wc -c | awk '{ print $1 / 4 }')
[ "$chars" -gt 0 ] 2>/dev/null || chars=$(wc -c <"$work/all.php")

# One run: "cpu peak" (processor seconds, user + system; peak resident kilobytes).
measure() {
  /usr/bin/time -f '%U %S %M' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.3f %d\n", $1 + $2, $3 }'
}
# The median line of "cpu peak" lines, by processor time.
median() { sort -k1 -g | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'; }

load_before=$(cut -d' ' -f1 /proc/loadavg)
for _ in $(seq "$runs"); do
  measure "$build/bin/bench_phplex" -l "$work/files" >>"$work/parts"
  measure "$build/bin/bench_phplex" "$work/all.php" >>"$work/whole"
done
read -r parts_cpu parts_peak < <(median <"$work/parts")
read -r whole_cpu whole_peak < <(median <"$work/whole")

echo "WordPress: $(wc -l <"$work/files") PHP files, $chars characters ($folder)"
echo "machine load (1 min) before / after: $load_before / $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores; median of $runs runs"
echo "file by file: ${parts_cpu} s processor, peak ${parts_peak} KiB"
echo "one document: ${whole_cpu} s processor, peak ${whole_peak} KiB"
awk -v w="$whole_cpu" -v p="$parts_cpu" 'BEGIN { printf "ratio one document / file by file (processor time): %.3f (target at most 1.200)\n", w / p }'
awk -v k="$whole_peak" -v c="$chars" 'BEGIN { printf "peak bytes per character, one document: %.1f (target at most 40)\n", k * 1024 / c }'
