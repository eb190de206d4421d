#!/usr/bin/env bash
# What a plug-in made with the plug-in kit adds to a start: the program started with an empty
# plug-in folder against the same program with the fixture plug-in (Lib/pluginkit/tests, Fixture.so
# and its data) in it, and against it with the Drupal plug-in (Drupal.so and DrupalData/) and with
# the Raptorix plug-in (Raptorix.so and RaptorixData/) and with the Emberline plug-in (Emberline.so
# and EmberlineData/) and with the Strata plug-in (Strata.so and StrataData/) and with the Vellum
# plug-in (Vellum.so and VellumData/) and with the Strata and Brisk plug-ins together (Strata.so,
# Brisk.so and their data; target < 1.10 and < 4 MB for the pair) and with the Blogstead plug-in
# (Blogstead.so and BlogsteadData/), all
# from the build users run, side by side with the clock of bench/startup.sh
# (bench/startup-clock.sh: the time to the shown window, the resident memory QM_STARTUP_SETTLE
# seconds later). After a warm-up start each, RUNS rounds are started in turn over the warm data
# folder, which of a round starts first rotating. The plug-in folder is QM_PLUGIN_FOLDER, so none
# loads the program's own plug-ins. Prints the build type, the load, the medians and the median
# ratios, and exits 1 when a plug-in adds 5 % or more to the time or 2 MB or more to the resident
# memory. A start reads no plug-in table (they wait for their first use), so for Drupal it also
# times that first use, its tables read in a fresh process that opens the XML library for them
# (bench_plugin_tables; target 30 ms), beside xmllint --stream --noout over the same files
# (target at most 1.0 of it); for Raptorix the same with its Volt keyword table and its three
# Volt name lists, each read once from volt_ac.xml (bench_plugin_tables --volt; target 5 ms); for
# Vellum its three files (function types, help index, release-3 library) in one run beside
# xmllint over the same three (bench_plugin_tables --vellum; at most 1.0 of xmllint); for Blogstead
# its three files (argument table, help index, library) the same way (--blogstead).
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
bench_build quillmere Editor Synx Projectory HelpLens Fixture Drupal Raptorix Emberline Strata Vellum Brisk Blogstead bench_plugin_tables
command -v xmllint >/dev/null || qm_bench_install libxml2-utils

work=$(mktemp -d /tmp/qm_plugin_startup.XXXXXX)
trap 'qm_stop_screen; rm -rf "$work"' EXIT
bench_screen
export QM_USER_DATA=$work/data XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config
mkdir -p "$QM_USER_DATA" "$work/empty" "$work/fixture" "$work/drupal" "$work/raptorix" "$work/emberline" "$work/strata" "$work/vellum" "$work/brisk" "$work/blogstead"
fixture=$build/Lib/pluginkit/tests/Plugins
cp "$fixture/Fixture.so" "$work/fixture/"
cp -r "$fixture/FixtureData" "$work/fixture/"
cp "$build/bin/Plugins/Drupal.so" "$work/drupal/"
cp -r "$build/bin/Plugins/DrupalData" "$work/drupal/"
cp "$build/bin/Plugins/Raptorix.so" "$work/raptorix/"
cp -r "$build/bin/Plugins/RaptorixData" "$work/raptorix/"
cp "$build/bin/Plugins/Emberline.so" "$work/emberline/"
cp -r "$build/bin/Plugins/EmberlineData" "$work/emberline/"
cp "$build/bin/Plugins/Strata.so" "$work/strata/"
cp -r "$build/bin/Plugins/StrataData" "$work/strata/"
cp "$build/bin/Plugins/Vellum.so" "$work/vellum/"
cp -r "$build/bin/Plugins/VellumData" "$work/vellum/"
cp "$build/bin/Plugins/Strata.so" "$build/bin/Plugins/Brisk.so" "$work/brisk/"
cp -r "$build/bin/Plugins/StrataData" "$build/bin/Plugins/BriskData" "$work/brisk/"
cp "$build/bin/Plugins/Blogstead.so" "$work/blogstead/"
cp -r "$build/bin/Plugins/BlogsteadData" "$work/blogstead/"
# The tables the Drupal plug-in reads after the first picture.
drupal_tables=("$work/drupal/DrupalData/drupalhooks_ac.xml")

qm=$build/bin/quillmere

pairs=$work/pairs
: >"$pairs"
echo "Build: $build ($build_type); screen: $screen"
echo "Machine load (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) cores"
start() { one_start env QM_PLUGIN_FOLDER="$work/$1" "$qm"; }
kinds=(empty fixture drupal raptorix emberline strata vellum brisk blogstead)
for f in "${kinds[@]}"; do start "$f" >/dev/null; done
for ((i = 0; i < runs; i++)); do
  # Which starts first rotates with the round.
  order=("${kinds[@]:i % ${#kinds[@]}}" "${kinds[@]:0:i % ${#kinds[@]}}")
  declare -A got=()
  for f in "${order[@]}"; do got[$f]=$(start "$f"); done
  echo "${got[empty]} ${got[fixture]} ${got[drupal]} ${got[raptorix]} ${got[emberline]} ${got[strata]} ${got[vellum]} ${got[brisk]} ${got[blogstead]}" >>"$pairs"
done
col() { awk -v c="$1" '{ print $c }' "$pairs" | median; }
ratio=$(awk '{ print $4 / $1 }' "$pairs" | median)
mem_ratio=$(awk '{ print $6 / $3 }' "$pairs" | median)
mem_added=$(awk '{ print $6 - $3 }' "$pairs" | median)
d_ratio=$(awk '{ print $7 / $1 }' "$pairs" | median)
d_mem_ratio=$(awk '{ print $9 / $3 }' "$pairs" | median)
d_mem_added=$(awk '{ print $9 - $3 }' "$pairs" | median)
r_ratio=$(awk '{ print $10 / $1 }' "$pairs" | median)
r_mem_ratio=$(awk '{ print $12 / $3 }' "$pairs" | median)
r_mem_added=$(awk '{ print $12 - $3 }' "$pairs" | median)
e_ratio=$(awk '{ print $13 / $1 }' "$pairs" | median)
e_mem_ratio=$(awk '{ print $15 / $3 }' "$pairs" | median)
e_mem_added=$(awk '{ print $15 - $3 }' "$pairs" | median)
s_ratio=$(awk '{ print $16 / $1 }' "$pairs" | median)
s_mem_ratio=$(awk '{ print $18 / $3 }' "$pairs" | median)
s_mem_added=$(awk '{ print $18 - $3 }' "$pairs" | median)
v_ratio=$(awk '{ print $19 / $1 }' "$pairs" | median)
v_mem_ratio=$(awk '{ print $21 / $3 }' "$pairs" | median)
v_mem_added=$(awk '{ print $21 - $3 }' "$pairs" | median)
b_ratio=$(awk '{ print $22 / $1 }' "$pairs" | median)
b_mem_ratio=$(awk '{ print $24 / $3 }' "$pairs" | median)
b_mem_added=$(awk '{ print $24 - $3 }' "$pairs" | median)
w_ratio=$(awk '{ print $25 / $1 }' "$pairs" | median)
w_mem_ratio=$(awk '{ print $27 / $3 }' "$pairs" | median)
w_mem_added=$(awk '{ print $27 - $3 }' "$pairs" | median)
printf '  %-30s %6s %14s\n' "" "time" "RSS ${settle} s after"
printf '  %-30s %6.1f ms %11s MB\n' "Empty plug-in folder:" "$(col 1)" "$(mb "$(col 3)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the fixture plug-in:" "$(col 4)" "$(mb "$(col 6)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Drupal plug-in:" "$(col 7)" "$(mb "$(col 9)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Raptorix plug-in:" "$(col 10)" "$(mb "$(col 12)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Emberline plug-in:" "$(col 13)" "$(mb "$(col 15)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Strata plug-in:" "$(col 16)" "$(mb "$(col 18)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Vellum plug-in:" "$(col 19)" "$(mb "$(col 21)")"
printf '  %-30s %6.1f ms %11s MB\n' "With Strata and Brisk:" "$(col 22)" "$(mb "$(col 24)")"
printf '  %-30s %6.1f ms %11s MB\n' "With the Blogstead plug-in:" "$(col 25)" "$(mb "$(col 27)")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, fixture:" "$ratio" "$mem_ratio" \
  "$(mb "$mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Drupal:" "$d_ratio" "$d_mem_ratio" \
  "$(mb "$d_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Raptorix:" "$r_ratio" "$r_mem_ratio" \
  "$(mb "$r_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Emberline:" "$e_ratio" "$e_mem_ratio" \
  "$(mb "$e_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Strata:" "$s_ratio" "$s_mem_ratio" \
  "$(mb "$s_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Vellum:" "$v_ratio" "$v_mem_ratio" \
  "$(mb "$v_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.10 and < 4 MB)\n' "Ratio, Strata and Brisk:" "$b_ratio" \
  "$b_mem_ratio" "$(mb "$b_mem_added")"
printf '  %-30s %6.3f    %11.3f    (%s MB added; targets < 1.05 and < 2 MB)\n' "Ratio, Blogstead:" "$w_ratio" "$w_mem_ratio" \
  "$(mb "$w_mem_added")"
# The Drupal plug-in's tables at their first use, each run a process of its own.
tables_ms=$(for _ in $(seq "$runs"); do "$build/bin/bench_plugin_tables" "${drupal_tables[@]}"; done |
  awk '{ print $1 / 1000 }' | median || true)
xml_ms=$(for _ in $(seq "$runs"); do
  { TIMEFORMAT='%R'; time xmllint --stream --noout "${drupal_tables[@]}" >/dev/null 2>&1; } 2>&1
done | awk '{ print $1 * 1000 }' | median)
printf '  %-30s %6s ms   xmllint --stream --noout: %s ms (targets < 30 ms and at most 1.0 of xmllint)\n' \
  "Drupal tables at first use:" "${tables_ms:-?}" "$xml_ms"
# The Raptorix plug-in's Volt tables: the keyword table and the three name lists of volt_ac.xml.
volt_table=$work/raptorix/RaptorixData/volt_ac.xml
volt_ms=$(for _ in $(seq "$runs"); do "$build/bin/bench_plugin_tables" --volt "$volt_table"; done |
  awk '{ print $1 / 1000 }' | median || true)
volt_xml_ms=$(for _ in $(seq "$runs"); do
  { TIMEFORMAT='%R'; time xmllint --stream --noout "$volt_table" >/dev/null 2>&1; } 2>&1
done | awk '{ print $1 * 1000 }' | median)
printf '  %-30s %6s ms   xmllint --stream --noout: %s ms (targets < 5 ms and at most 1.0 of xmllint)\n' \
  "Raptorix tables at first use:" "${volt_ms:-?}" "$volt_xml_ms"
# The Vellum plug-in's three files at their first use, in one run, beside xmllint over them.
vellum_files=("$work/vellum/VellumData/vellum_ac.xml" "$work/vellum/VellumData/vellumhlp.xml" "$work/vellum/VellumData/vellum3_ac.xml")
mkdir -p "$work/vellum_program"
ln -sfn "$work/vellum" "$work/vellum_program/Plugins"
vellum_ms=$(for _ in $(seq "$runs"); do "$build/bin/bench_plugin_tables" --vellum "$work/vellum_program"; done |
  awk '{ print $1 / 1000 }' | median || true)
vellum_xml_ms=$(for _ in $(seq "$runs"); do
  { TIMEFORMAT='%R'; time xmllint --stream --noout "${vellum_files[@]}" >/dev/null 2>&1; } 2>&1
done | awk '{ print $1 * 1000 }' | median)
printf '  %-30s %6s ms   xmllint --stream --noout: %s ms (target at most 1.0 of xmllint)\n' \
  "Vellum tables at first use:" "${vellum_ms:-?}" "$vellum_xml_ms"
# The Blogstead plug-in's three files at their first use, the same way.
blogstead_files=("$work/blogstead/BlogsteadData/wpac.xml" "$work/blogstead/BlogsteadData/blogsteadhlp.xml"
  "$work/blogstead/BlogsteadData/blogstead_ac.xml")
mkdir -p "$work/blogstead_program"
ln -sfn "$work/blogstead" "$work/blogstead_program/Plugins"
blogstead_ms=$(for _ in $(seq "$runs"); do "$build/bin/bench_plugin_tables" --blogstead "$work/blogstead_program"; done |
  awk '{ print $1 / 1000 }' | median || true)
blogstead_xml_ms=$(for _ in $(seq "$runs"); do
  { TIMEFORMAT='%R'; time xmllint --stream --noout "${blogstead_files[@]}" >/dev/null 2>&1; } 2>&1
done | awk '{ print $1 * 1000 }' | median)
printf '  %-30s %6s ms   xmllint --stream --noout: %s ms (target at most 1.0 of xmllint)\n' \
  "Blogstead tables at first use:" "${blogstead_ms:-?}" "$blogstead_xml_ms"
echo "Machine load (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$ratio" -v m="$mem_added" -v dr="$d_ratio" -v dm="$d_mem_added" -v rr="$r_ratio" -v rm="$r_mem_added" \
  -v er="$e_ratio" -v em="$e_mem_added" -v sr="$s_ratio" -v sm="$s_mem_added" -v vr="$v_ratio" -v vm="$v_mem_added" \
  -v br="$b_ratio" -v bm="$b_mem_added" -v wr="$w_ratio" -v wm="$w_mem_added" \
  'BEGIN { exit !(r >= 1.05 || m >= 2048 || dr >= 1.05 || dm >= 2048 || rr >= 1.05 || rm >= 2048 || er >= 1.05 || em >= 2048 || sr >= 1.05 || sm >= 2048 || vr >= 1.05 || vm >= 2048 || br >= 1.10 || bm >= 4096 || wr >= 1.05 || wm >= 2048) }' && {
  echo "A plug-in adds 5 % or more to the start's time, or 2 MB or more to its memory" >&2
  exit 1
}
awk -v t="${tables_ms:-1e9}" -v x="$xml_ms" 'BEGIN { exit !(t >= 30 || t > x) }' && {
  echo "The Drupal tables take 30 ms or more, or longer than xmllint over them" >&2
  exit 1
}
awk -v t="${volt_ms:-1e9}" -v x="$volt_xml_ms" 'BEGIN { exit !(t >= 5 || t > x) }' && {
  echo "The Raptorix tables take 5 ms or more, or longer than xmllint over them" >&2
  exit 1
}
awk -v t="${vellum_ms:-1e9}" -v x="$vellum_xml_ms" 'BEGIN { exit !(t > x) }' && {
  echo "The Vellum tables take longer than xmllint over them" >&2
  exit 1
}
awk -v t="${blogstead_ms:-1e9}" -v x="$blogstead_xml_ms" 'BEGIN { exit !(t > x) }' && {
  echo "The Blogstead tables take longer than xmllint over them" >&2
  exit 1
}
exit 0
