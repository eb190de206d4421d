#!/usr/bin/env bash
# The Strata plug-in's task, actions and front-controller parsers over a large PHP corpus:
# bench_strataparse parses WordPress's files bare and with the three parsers on every file, joined
# by the plug-in's wiring as a Strata project's parse joins them (every path counted as a task
# class, an actions file and a front controller), beside PHP's own tokeniser
# (bench/parse_with_consumers.sh says how, and the targets).
#
#   bench/strataparse.sh [RUNS]        (default 9)
set -euo pipefail
exec "$(dirname "$0")/parse_with_consumers.sh" bench_strataparse --strata "the Strata parsers" "$@"
