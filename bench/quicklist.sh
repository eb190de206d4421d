#!/bin/bash
# "Open File In Workspace" over a generated project of 50,000 files (bench_quicklist): the time
# to fill the dialog against its goal of 300 ms, and for each typed text of a table the time
# one change of the text takes to filter the whole list, against fzf --filter=TEXT on the same
# 50,000 paths (Debian's fzf, installed when missing; the goal is a ratio of at most 1). Each
# side's time is the median of RUNS runs (9); fzf's includes its start, as a user's list
# would. Our list keeps name starts without a separator and path parts with one, fzf matches
# fuzzily: the rows left are printed for information, not compared.
#
# Uses the build of QM_BUILD_DIR (build/ by default; an optimised one, as tools/test makes).
#   bench/quicklist.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
runs=${1:-9}
if ! command -v fzf >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends fzf >/dev/null
fi
qm_build --target bench_quicklist >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
texts=(i ind index_ user_12 cart/ /config3/ admin_4999.php zzz)

"$QM_BUILD_DIR/bin/bench_quicklist" "$out/paths.txt" "$runs" "${texts[@]}" >"$out/ours.txt"

# The median of RUNS runs of fzf after one warm-up, in milliseconds with three decimals.
fzf_ms() {
  local times=() i t0 t1
  fzf --filter="$1" <"$out/paths.txt" >/dev/null || true
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    fzf --filter="$1" <"$out/paths.txt" >/dev/null || true
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] / 1000 }'
}

read -r _ fill rows < <(grep '^fill ' "$out/ours.txt")
printf 'fill      %8.1f ms for %d rows   ratio to 300 ms: %.2f\n' "$fill" "$rows" "$(awk -v f="$fill" 'BEGIN { print f / 300 }')"
printf '%-16s %10s %10s %7s %8s %8s\n' text ours-ms fzf-ms ratio our-rows fzf-rows
fail=0
for t in "${texts[@]}"; do
  read -r _ _ ours left < <(grep -F "filter $t " "$out/ours.txt")
  theirs=$(fzf_ms "$t")
  frows=$(fzf --filter="$t" <"$out/paths.txt" | wc -l || true)
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')
  printf '%-16s %10.3f %10.3f %7.3f %8d %8d\n' "$t" "$ours" "$theirs" "$ratio" "$left" "$frows"
  awk -v r="$ratio" 'BEGIN { exit !(r > 1) }' && fail=1
done
awk -v f="$fill" 'BEGIN { exit !(f > 300) }' && fail=1
exit $fail
