#!/usr/bin/env bash
# Download of a 200 MB file from the local update server: Lorrel (under Wine) against curl, same file,
# same run. Best of 3 for each; the ratio is Lorrel's time over curl's.
#   bench/lorrel/run_bench.sh [build folder]   (default: build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export FQ_BUILD_DIR=${1:-${FQ_BUILD_DIR:-build}}
source "$root/scripts/lib/env.sh"
trap 'kill $server 2>/dev/null; rm -rf "$work"; fq_cleanup' EXIT
command -v curl >/dev/null || { echo "curl is missing (apt-get install curl)" >&2; exit 1; }
fq_start_wine || exit 1
work=$(mktemp -d)
size=$((200 * 1024 * 1024))
python3 "$root/tests/fixtures/update_server/update_server.py" --parent-pid $$ >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q '^PORT ' "$work/server.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/server.out")
url="http://127.0.0.1:$port/gen/$size"

best_curl=
for _ in 1 2 3; do
    t=$(curl -s -o "$work/curl.bin" -w '%{time_total}' "$url")
    best_curl=$(python3 -c "import sys; a='$best_curl'; b=float('$t'); print(b if not a else min(float(a), b))")
done
[ "$(stat -c %s "$work/curl.bin")" = "$size" ] || { echo "curl got a short file" >&2; exit 1; }

out=$(cd "$FQ_BUILD/bin" && wine lorrel_bench.exe "$url" "Z:${work//\//\\}\\lorrel.bin" 3) || { echo "$out"; exit 1; }
[ "$(stat -c %s "$work/lorrel.bin")" = "$size" ] || { echo "lorrel got a short file" >&2; exit 1; }
cmp -s "$work/curl.bin" "$work/lorrel.bin" || { echo "the two downloads differ" >&2; exit 1; }
lorrel_ms=$(echo "$out" | sed -n 's/.*lorrel_ms=\([0-9.]*\).*/\1/p')
python3 - "$lorrel_ms" "$best_curl" "$size" <<'PY'
import sys
lorrel_ms, curl_s, size = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
mb = size / 1048576.0
print("download 200 MB: lorrel %.0f ms (%.0f MB/s), curl %.0f ms (%.0f MB/s), ratio lorrel/curl %.2f"
      % (lorrel_ms, mb / (lorrel_ms / 1000), curl_s * 1000, mb / curl_s, lorrel_ms / (curl_s * 1000)))
PY
