#!/usr/bin/env bash
# The Blogstead plug-in's theme parser over a large PHP corpus: bench_bxparse parses WordPress's
# files bare and with the theme parser on every PHP file as the plug-in joins it to a site's
# documents, beside PHP's own tokeniser (bench/parse_with_consumers.sh says how, and the targets).
#
#   bench/bx_parse.sh [RUNS]        (default 9)
set -euo pipefail
exec "$(dirname "$0")/parse_with_consumers.sh" bench_bxparse --blogstead "the Blogstead theme parser" "$@"
