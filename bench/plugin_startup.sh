#!/usr/bin/env bash
# What a plug-in made with the plug-in kit adds to a start: the program started with an empty
# plug-in folder against the same program with the fixture plug-in (Lib/pluginkit/tests, Fixture.so
# and its data) in it, both from the build users run, side by side with the clock of
# bench/startup.sh (bench/startup-clock.sh: the time to the shown window, the resident memory
# QM_STARTUP_SETTLE seconds later). After a warm-up start each, RUNS pairs are started in turn
# over the warm data folder, which of a pair starts first alternating. The plug-in folder is
# QM_PLUGIN_FOLDER, so neither loads the program's own plug-ins. Prints the build type, the load,
# both medians and the median ratios, and exits 1 when the plug-in adds 5 % or more to the time or
# 2 MB or more to the resident memory.
#
#   bench/plugin_startup.sh [RUNS]    (default 15)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default the build tools/run makes.
# QM_BENCH_DISPLAY names the virtual screen (default :58).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
source "$(dirname "$0")/startup-clock.sh"

runs=${1:-15}
settle=${QM_STARTUP_SETTLE:-3}
bench_build quillmere Editor Synx Projectory Fixture

work=$(mktemp -d /tmp/qm_plugin_startup.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
bench_screen
export QM_USER_DATA=$work/data XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config
mkdir -p "$QM_USER_DATA" "$work/empty" "$work/fixture"
fixture=$build/Lib/pluginkit/tests/Plugins
cp "$fixture/Fixture.so" "$work/fixture/"
cp -r "$fixture/FixtureData" "$work/fixture/"

qm=$build/bin/quillmere

pairs=$work/pairs
: >"$pairs"
echo "Build: $build ($build_type); screen: $screen"
echo "Machine load (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) cores"
one_start env QM_PLUGIN_FOLDER="$work/empty" "$qm" >/dev/null
one_start env QM_PLUGIN_FOLDER="$work/fixture" "$qm" >/dev/null
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    read -r a a_kb a_set < <(one_start env QM_PLUGIN_FOLDER="$work/empty" "$qm")
    read -r b b_kb b_set < <(one_start env QM_PLUGIN_FOLDER="$work/fixture" "$qm")
  else
    read -r b b_kb b_set < <(one_start env QM_PLUGIN_FOLDER="$work/fixture" "$qm")
    read -r a a_kb a_set < <(one_start env QM_PLUGIN_FOLDER="$work/empty" "$qm")
  fi
  echo "$a $a_kb $a_set $b $b_kb $b_set" >>"$pairs"
done
col() { awk -v c="$1" '{ print $c }' "$pairs" | median; }
ratio=$(awk '{ print $4 / $1 }' "$pairs" | median)
mem_ratio=$(awk '{ print $6 / $3 }' "$pairs" | median)
mem_added=$(awk '{ print $6 - $3 }' "$pairs" | median)
printf '  %-30s %6s %14s\n' "" "time" "RSS ${settle} s after"
printf '  %-30s %6.1f ms %11s MB\n' "Empty plug-in folder:" "$(col 1)" "$(mb "$(col 3)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the fixture plug-in:" "$(col 4)" "$(mb "$(col 6)")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio:" "$ratio" "$mem_ratio" \
  "$(mb "$mem_added")"
echo "Machine load (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$ratio" -v m="$mem_added" 'BEGIN { exit !(r >= 1.05 || m >= 2048) }' && {
  echo "The plug-in adds 5 % or more to the start's time, or 2 MB or more to its memory" >&2
  exit 1
}
exit 0
