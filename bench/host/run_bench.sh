#!/usr/bin/env bash
# Peak resident memory of the sample host (FqHelloWindow.exe over the shipped, stripped Fq.dll) against
# a plain Win32 window painting the same scene, both under Wine in the same run; median of 5 of each,
# the ratio is the host's peak over the plain window's.
#   bench/host/run_bench.sh [build folder]   (default: build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export FQ_BUILD_DIR=${1:-${FQ_BUILD_DIR:-build}}
source "$root/scripts/lib/env.sh"
trap fq_cleanup EXIT
fq_start_display >/dev/null || exit 1
fq_start_wine >/dev/null || exit 1
cd "$FQ_BUILD/bin" || exit 1
peak() { # peak resident set of one run in KB (the Wine process tree's largest)
  /usr/bin/time -f '%M' -o peak.txt wine "$@" >/dev/null 2>&1 || { echo "$* failed" >&2; return 1; }
  cat peak.txt
}
host=() plain=()
for _ in 1 2 3 4 5; do
  host+=("$(peak FqHelloWindow.exe)") || exit 1
  plain+=("$(peak plain_window_host.exe)") || exit 1
done
rm -f peak.txt
python3 - "${host[*]}" "${plain[*]}" <<'PY'
import statistics, sys
host = [int(x) for x in sys.argv[1].split()]
plain = [int(x) for x in sys.argv[2].split()]
ratio = statistics.median(h / p for h, p in zip(host, plain))
print("| program | peak MB (median of 5) |\n|---|---|")
print("| FqHelloWindow.exe | %.1f |" % (statistics.median(host) / 1024))
print("| plain Win32 window | %.1f |" % (statistics.median(plain) / 1024))
print("| ratio | %.2f |" % ratio)
PY
