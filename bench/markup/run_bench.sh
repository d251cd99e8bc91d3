#!/usr/bin/env bash
# Runs the markup bench under Wine on a private display.
#   bench/markup/run_bench.sh [1000|10000]      (both sizes without an argument)
#   FQ_BENCH_PROFILE=build:/tmp/samples.txt bench/markup/run_bench.sh 1000; bench/profile_report.py /tmp/samples.txt
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/env.sh"
trap fq_cleanup EXIT
fq_start_display >/dev/null || exit 1
fq_start_wine >/dev/null || exit 1
cd "$FQ_BUILD/bin" || exit 1
wine fq_markup_bench.exe "$@"
