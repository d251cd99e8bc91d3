#!/usr/bin/env bash
# Named calls to Velkin against a plain COM out-of-process server, under Wine on a private display.
#   bench/velkin/run_bench.sh [runs] [calls per run] [clients per burst]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/env.sh"
trap 'fq_cleanup' EXIT
fq_start_display || exit 1
fq_start_wine || exit 1
cd "$FQ_BUILD/bin" && WINEDEBUG=-all wine velkin_call_bench.exe "${1:-5}" "${2:-2000}" "${3:-100}"
