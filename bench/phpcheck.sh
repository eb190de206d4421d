#!/usr/bin/env bash
# The code analyzer's checks against php -n -l, side by side in one run on the same files
# (bench_phpcheck runs the program offscreen):
#  - the project check as its run makes it over every PHP file of Debian's WordPress (one thread,
#    no file cache) against php -n -l once per file, one process after another; target: at most a
#    tenth of php's time. Then the check on all cores against xargs -P$(nproc) php -n -l, for
#    reference;
#  - the same files as a project, opened again with nothing changed (the report read, nothing
#    checked) against its cold opening: the time from the code model's parse to the check's end;
#    target below a tenth;
#  - the check of one 10 MB document joined from WordPress, open in the editor, from the end of
#    its countdown until its findings are listed, against php -n -l of that file; target at most
#    1.5 times, and the user-interface thread held under 50 ms at a time.
# Each figure is the median of RUNS (default 5).
#
#   bench/phpcheck.sh [RUNS]
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build-release/ beside build/,
# configured here as Release (optimised, no tests).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-5}
wordpress=$(qm_wordpress_folder)
command -v php >/dev/null || { echo "php-cli is needed (apt-get install php8.2-cli)" >&2; exit 1; }

qm_bench_build bench_phpcheck
bench=$QM_BENCH_BUILD/bin/bench_phpcheck

work=$(mktemp -d /tmp/qm_phpcheck.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The PHP files as a project: a copy, so that the project file and the caches stay out of the
# package's folder.
mkdir -p "$work/site"
(cd "$wordpress" && find . -type f -name '*.php' -print0 | xargs -0 cp --parents -t "$work/site")
(cd "$work/site" && find "$PWD" -type f -name '*.php' | sort) >"$work/files"
files=$(wc -l <"$work/files")
# The large document: whole WordPress files joined until 10 MB, each closing its PHP mode before the
# next begins and files with a namespace or declare statement left out, so that PHP reads it to
# its end (files simply joined, as qm_join_wordpress_php joins them, stop php -l at the second
# "<?php", on line 18, and it would time 18 lines). php -l then ends at a function declared twice
# near the end, after parsing the whole text.
/usr/bin/python3 - "$wordpress" "$work/large.php" 10000000 <<'PY'
import os, sys
root, out, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = sorted(os.path.join(d, n) for d, _, names in os.walk(root) for n in names
               if n.endswith('.php') and os.path.isfile(os.path.join(d, n)) and not os.path.islink(os.path.join(d, n)))
parts, size = [], 0
for path in files:
    text = open(path, 'rb').read()
    if b'namespace ' in text or b'declare(' in text or b'__halt_compiler' in text.lower():
        continue
    text = text.rstrip()
    if not text.endswith(b'?>'):
        text += b'\n?>'
    parts.append(text + b'\n')
    size += len(parts[-1])
    if size >= limit:
        break
open(out, 'wb').write(b''.join(parts))
PY

# The median of the numbers on standard input.
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
php_each() { while IFS= read -r f; do php -n -l "$f"; done <"$work/files"; }
php_all_cores() { xargs -d '\n' -P"$(nproc)" -n 16 php -n -l <"$work/files"; }

echo "load before: $(cat /proc/loadavg), $(nproc) cores"
for _ in $(seq "$runs"); do
  seconds php_each >>"$work/php1"
  seconds php_all_cores >>"$work/phpN"
  seconds php -n -l "$work/large.php" >>"$work/phplarge"
done
php1=$(median <"$work/php1")
phpN=$(median <"$work/phpN")
phplarge=$(median <"$work/phplarge")

"$bench" files "$work/files" 1 "$runs" | tee "$work/ours1"
"$bench" files "$work/files" "$(nproc)" "$runs" | tee "$work/oursN"
ours1=$(awk '/^checked/ { print $5 }' "$work/ours1")
oursN=$(awk '/^checked/ { print $5 }' "$work/oursN")
"$bench" reopen "$work/site" "$runs" | tee "$work/reopen"
"$bench" large "$work/large.php" "$runs" | tee "$work/large"
ourslarge=$(awk '/^check of the open document/ { print $6 }' "$work/large")

echo "load after: $(cat /proc/loadavg)"
echo "WordPress: $files PHP files ($wordpress); median of $runs runs"
awk -v o="$ours1" -v p="$php1" -v n="$files" 'BEGIN { printf "project check, one thread: %.3f s; php -n -l per file: %.3f s; ratio %.3f (target at most 0.100) over %d files\n", o, p, o / p, n }'
awk -v o="$oursN" -v p="$phpN" -v c="$(nproc)" 'BEGIN { printf "on %d cores: %.3f s; xargs -P%d php -n -l: %.3f s; ratio %.3f (for reference)\n", c, o, c, p, o / p }'
grep '^ratio again' "$work/reopen"
awk -v o="$ourslarge" -v p="$phplarge" -v b="$(stat -c %s "$work/large.php")" 'BEGIN { printf "one document of %d bytes: %.3f s; php -n -l: %.3f s; ratio %.3f (target at most 1.5)\n", b, o, p, o / p }'
grep '^longest' "$work/large"
echo "php -n -l of the document: $(php -n -l "$work/large.php" 2>&1 | grep -m1 -o 'Fatal error: .*\|Parse error: .*\|No syntax errors.*')"
