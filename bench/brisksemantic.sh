#!/usr/bin/env bash
# The Brisk plug-in's semantic parser over a large PHP corpus: bench_brisksemantic parses
# WordPress's files bare and with the semantic parser on every PHP file as the plug-in joins it to
# a Brisk project's documents, beside PHP's own tokeniser (bench/parse_with_consumers.sh says how,
# and the targets).
#
#   bench/brisksemantic.sh [RUNS]        (default 9)
set -euo pipefail
exec "$(dirname "$0")/parse_with_consumers.sh" bench_brisksemantic --brisk "the Brisk semantic parser" "$@"
