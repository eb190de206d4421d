#!/usr/bin/env bash
# The Vellum plug-in's template consumers over a large PHP corpus: bench_parse parses WordPress's
# files bare and with the factory-type parser, the PHP block parser and the template statement
# parser on every PHP file as the plug-in joins them to a site's documents, beside PHP's own
# tokeniser (bench/parse_with_consumers.sh says how, and the targets).
#
#   bench/vellum_parse.sh [RUNS]        (default 9)
set -euo pipefail
exec "$(dirname "$0")/parse_with_consumers.sh" bench_parse --vellum "the Vellum consumers" "$@"
