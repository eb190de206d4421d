#!/usr/bin/env bash
# How often Quillmere's JavaScript lexer agrees with a standard JavaScript parser
# (acorn, from npm) on every JavaScript file of Debian's wordpress package:
# each character that is not whitespace is a comment, a string or regular
# expression, or code, and the agreement is the share of characters put in the
# same class, for the normal files and the minified ones (*.min.js) apart.
# Targets: 0.995 on normal files, 0.99 on minified ones. WORST=N also names the
# N files with the most characters that differ.
#
#   bench/jslex-agreement.sh
#
# acorn is installed with npm into a cache folder outside the tree
# (~/.cache/quillmere/acorn); the lexer runs through tools/lexdump's program in
# the build folder (QM_BUILD_DIR, build/ by default).
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

acorn_dir=${QM_ACORN_DIR:-$HOME/.cache/quillmere/acorn}
if [ ! -f "$acorn_dir/node_modules/acorn/package.json" ]; then
  command -v npm >/dev/null || { echo "npm is needed (apt-get install npm)" >&2; exit 1; }
  mkdir -p "$acorn_dir"
  npm install --silent --no-audit --no-fund --prefix "$acorn_dir" acorn >/dev/null
fi
folder=$(qm_wordpress_folder)

[ -f "$QM_BUILD_DIR/build.ninja" ] || qm_configure >/dev/null
qm_build --target lexdump >/dev/null

work=$(mktemp -d /tmp/qm_jsagree.XXXXXX)
trap 'rm -rf "$work"' EXIT
n=0
# Regular files only (the package links some scripts to other packages' files).
find "$folder" -name '*.js' -type f | sort | while read -r f; do
  n=$((n + 1))
  group=normal
  case "$f" in *.min.js) group=minified ;; esac
  "$QM_BUILD_DIR/bin/lexdump" --lang js "$f" >"$work/$n.dump" 2>/dev/null || continue
  printf '%s\t%s\t%s\n' "$group" "$f" "$work/$n.dump"
done >"$work/list"
node "$(dirname "$0")/jslex_agree.mjs" "$acorn_dir/node_modules/acorn" "$work/list"
