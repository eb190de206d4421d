#!/bin/bash
# Find in files against ripgrep on the WordPress tree of Debian's wordpress package: the folder
# with its subfolders and the mask "*" (every file), searched for a common word (many hits)
# plainly, without match case, as a whole word and in an expression, for a letter outside ASCII,
# for a function declaration's expression, and for rare names (few hits) in each kind of search.
# ripgrep searches the same files the
# same way: no ignore files, hidden files too, links followed, binary files as text, and one
# thread, as find in files runs on one worker thread (rg -uuu -L -a -j1). Each side's time is
# the median of RUNS runs (10) after a warm-up run; ours runs from FindAll to the last result
# the output manager has taken in. Prints each ratio against the goal of 1.5, our results per
# second, and, for information, the ratio against ripgrep with its own threads.
#
# Correctness in the same run: the multiset of (file, line) of our results equals ripgrep's,
# except for files where ripgrep sees other lines than we do (a lone carriage return, which it
# does not take for a line break), compared by their number of matches, for the whole word,
# files where a control character stands beside a match (a word character for the editor, not
# for ripgrep), compared by their number of matches under the editor's rule, and files that are
# not UTF-8 (ripgrep reads their bytes as UTF-8, we read them in the code page their detection
# chooses), left out and counted.
#
# Uses the build of QM_BUILD_DIR (build/ by default; an optimised one, as tools/test makes).
# With QM_FINDINFILES_HITS set to a folder, leaves there each search's full list of our results
# (NAME.hits: file, line, column, offset and the line shown), to compare two builds' results.
# Installs Debian's ripgrep when it is missing.
#   bench/findinfiles.sh [RUNS] [WORD]
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"
runs=${1:-10}
word=${2:-filter}
folder=$(qm_wordpress_folder)
if ! command -v rg >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ripgrep >/dev/null
fi
qm_build --target bench_findinfiles >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# name, our flags word (1 whole word, 2 match case, 8 expression), ripgrep's options, the text.
searches=(
  "plain|2|-F|$word"
  "nocase|0|-F -i|$word"
  "word|3|-F -w|$word"
  "regex|10|-e|add_(action|filter)\\("
  "accent|2|-F|é"
  "function|10|-e|^\\s*function\\s+\\w+\\("
  "rare|2|-F|wp_kses_hair"
  "rarecase|0|-F -i|WP_Theme_JSON_Resolver"
  "rareword|3|-F -w|wp_unslash"
  "rareregex|10|-e|\\bget_option\\(\\s*'siteurl'"
)

# Milliseconds of one run of the command, its output thrown away.
time_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
# The median of RUNS runs after one warm-up, in milliseconds with one decimal.
median_ms() {
  local times=() i
  "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do times+=("$(time_ms "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}

ours_args=()
for s in "${searches[@]}"; do
  IFS='|' read -r name flags _ text <<<"$s"
  ours_args+=("$name" "$flags" "$text")
done
echo "Machine load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "Find in files over $folder ($(find -L "$folder" -type f 2>/dev/null | wc -l) files), $runs runs each"
"$QM_BUILD_DIR/bin/bench_findinfiles" "$folder" "$runs" "$out" "${ours_args[@]}" >"$out/ours.txt"

status=0
printf '%-9s %10s %10s %8s %10s %12s %8s %9s  %s\n' search ours_ms rg_j1_ms ratio hits_per_s rg_threads_ms ratio results same
for s in "${searches[@]}"; do
  IFS='|' read -r name _ rgopts text <<<"$s"
  read -r _ ours count < <(grep "^$name " "$out/ours.txt")
  # shellcheck disable=SC2086
  rg_j1=$(median_ms rg -uuu -L -a -j1 --vimgrep $rgopts "$text" "$folder")
  # shellcheck disable=SC2086
  rg_all=$(median_ms rg -uuu -L -a --vimgrep $rgopts "$text" "$folder")
  # shellcheck disable=SC2086
  rg -uuu -L -a -j1 --vimgrep --null $rgopts "$text" "$folder" 2>/dev/null >"$out/$name.rg" || true
  same=$(python3 - "$out/$name.tsv" "$out/$name.rg" "$folder" "$name" "$text" <<'EOF'
import collections, sys
ours = collections.Counter()
for line in open(sys.argv[1], 'rb'):
    path, number = line.rstrip(b'\n').rsplit(b'\t', 1)
    ours[(path, int(number))] += 1
theirs = collections.Counter()
for line in open(sys.argv[2], 'rb'):
    path, rest = line.split(b'\0', 1)
    theirs[(path, int(rest.split(b':', 1)[0]))] += 1
if ours == theirs:
    print('yes')
    sys.exit(0)
# Files whose lines ripgrep counts otherwise: a carriage return not followed by a line feed.
def lone_cr(path):
    data = open(path, 'rb').read()
    return data.count(b'\r') > data.count(b'\r\n')
def per_file(counter):
    c = collections.Counter()
    for (path, _), n in counter.items():
        c[path] += n
    return c
# Whole words: ripgrep's word characters are Unicode's, ours every character outside the
# editor's delimiters (the ASCII punctuation, blanks, line breaks and the code 1), so a control
# character beside a match ends a word for ripgrep and not for us. Such a file is compared by
# the number of its matches under the editor's rule, counted in its bytes (every delimiter is
# ASCII, and a byte of a longer character is part of a word character).
delimiters = set(b"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r") | {1}
def word_count(path, word):
    data, n, at = open(path, 'rb').read(), 0, 0
    while True:
        k = data.find(word, at)
        if k < 0:
            return n
        end = k + len(word)
        if (k == 0 or data[k - 1] in delimiters) and (end >= len(data) or data[end] in delimiters):
            n += 1
            at = end
        else:
            at = k + 1
def not_utf8(path):
    try:
        open(path, 'rb').read().decode('utf-8')
        return False
    except UnicodeDecodeError:
        return True
ours_files, theirs_files = per_file(ours), per_file(theirs)
bad, by_count, by_word_rule, by_encoding = [], 0, 0, 0
for path in set(ours_files) | set(theirs_files):
    mine = collections.Counter({k: v for k, v in ours.items() if k[0] == path})
    rg = collections.Counter({k: v for k, v in theirs.items() if k[0] == path})
    if mine == rg:
        continue
    if lone_cr(path) and ours_files[path] == theirs_files[path]:
        by_count += 1
        continue
    if sys.argv[4] == 'word' and ours_files[path] == word_count(path, sys.argv[5].encode()):
        by_word_rule += 1
        continue
    if not_utf8(path):
        by_encoding += 1
        continue
    bad.append('%s: ours %d, ripgrep %d' % (path.decode(errors='replace'), ours_files[path], theirs_files[path]))
if not bad:
    notes = []
    if by_count:
        notes.append('%d lone CR files by count' % by_count)
    if by_word_rule:
        notes.append('%d by the word delimiters' % by_word_rule)
    if by_encoding:
        notes.append('%d not UTF-8 left out' % by_encoding)
    print('yes (%s)' % ', '.join(notes))
    sys.exit(0)
print('NO')
for b in sorted(bad)[:10]:
    print('  ' + b, file=sys.stderr)
sys.exit(1)
EOF
  ) || status=1
  ratio=$(awk -v a="$ours" -v b="$rg_j1" 'BEGIN { printf "%.2f", a / b }')
  ratio_all=$(awk -v a="$ours" -v b="$rg_all" 'BEGIN { printf "%.2f", a / b }')
  per_s=$(awk -v n="$count" -v ms="$ours" 'BEGIN { printf "%.0f", n * 1000 / ms }')
  printf '%-9s %10s %10s %8s %10s %12s %8s %9s  %s\n' "$name" "$ours" "$rg_j1" "$ratio" "$per_s" "$rg_all" "$ratio_all" "$count" "$same"
  if awk -v r="$ratio" 'BEGIN { exit !(r > 1.5) }'; then
    echo "  $name: over the goal of 1.5 times ripgrep's single-thread time"
    status=1
  fi
done
echo "Machine load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${QM_FINDINFILES_HITS:-}" ]; then
  mkdir -p "$QM_FINDINFILES_HITS"
  cp "$out"/*.hits "$QM_FINDINFILES_HITS"/
fi
exit $status
