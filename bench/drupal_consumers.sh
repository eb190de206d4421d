#!/usr/bin/env bash
# The Drupal plug-in's consumers of a document's regions over a large PHP corpus: bench_drupal_consumers
# parses WordPress's files bare and with the menu-path parser and the fields, forms and menu array
# parsers on every file as the plug-in puts them on a project's files, beside PHP's own tokeniser
# (bench/parse_with_consumers.sh says how, and the targets).
#
#   bench/drupal_consumers.sh [RUNS]        (default 9)
set -euo pipefail
exec "$(dirname "$0")/parse_with_consumers.sh" bench_drupal_consumers --drupal "the Drupal consumers" "$@"
