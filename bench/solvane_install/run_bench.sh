#!/usr/bin/env bash
# A 200 MB package through the update client's package path (download, MD5 and signature check,
# unzip: solvane_install_bench.exe under Wine) against curl + sha256sum + unzip of the same file from
# the same server, in the same run. The package is made here (a zip of one file of part random, part
# repeated bytes) and deleted afterwards. Median of 5 runs of each; the ratio is the update client's
# time over the reference's.
#   bench/solvane_install/run_bench.sh [build folder] [runs]   (default: build, 5)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export FQ_BUILD_DIR=${1:-${FQ_BUILD_DIR:-build}}
runs=${2:-5}
source "$root/scripts/lib/env.sh"
server=
work=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$work" ] && rm -rf "$work"; fq_cleanup' EXIT
for tool in curl sha256sum unzip openssl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
fq_build solvane_install_bench >/dev/null || exit 1
fq_start_display >/dev/null || exit 1
fq_start_wine >/dev/null || exit 1
work=$(mktemp -d)
mkdir -p "$work/files"
fixture="$root/tests/fixtures/update_server"

# The package and its signature (a key made for this run, as the test server does).
openssl genrsa -out "$work/sign.pem" 2048 2>/dev/null || exit 1
openssl rsa -in "$work/sign.pem" -pubout -outform DER -out "$work/trusted.der" 2>/dev/null || exit 1
python3 - "$fixture" "$work" <<'PY' || exit 1
import base64, hashlib, os, sys, zipfile
fixture, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, fixture)
import query_handlers
target = 200 * 1024 * 1024
block = 1 << 16
# Each block: 40 KiB of random bytes, then 24 KiB of one repeated byte (deflates to about 62 %).
payload = os.path.join(work, "setup.exe")
with open(payload, "wb") as f:
    written = 0
    while written < target * 100 // 63:
        f.write(os.urandom(40 * 1024) + bytes([written // block & 0xFF]) * (24 * 1024))
        written += block
package = os.path.join(work, "files", "setup.zip")
with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.write(payload, "setup.exe")
os.remove(payload)
data = open(package, "rb").read()
message = query_handlers.signed_text("{CCCCCCCC-0000-0000-0000-000000000001}", 206, 0, 0, data)
signature = base64.b64encode(query_handlers.sign(os.path.join(work, "sign.pem"), message)).decode()
with zipfile.ZipFile(package) as z:
    unpacked = z.getinfo("setup.exe").file_size
with open(os.path.join(work, "package.txt"), "w") as f:
    f.write("%d %d %s %s\n" % (len(data), unpacked, hashlib.md5(data).hexdigest().upper(), signature))
PY
read -r size unpacked md5 signature <"$work/package.txt"

python3 "$fixture/update_server.py" --files "$work/files" --parent-pid $$ >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 200); do grep -q '^PORT ' "$work/server.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/server.out")
[ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port/files/setup.zip"

winwork="Z:${work//\//\\}"
cat >"$work/bench.ini" <<INI
[Package]
Url=$url
Size=$size
Unpacked=$unpacked
Md5=$md5
Signature=$signature
Key=$winwork\\trusted.der
Runs=1
INI

reference() { # one curl + sha256sum + unzip of the package, in milliseconds
  local start end
  rm -rf "$work/ref"
  mkdir -p "$work/ref"
  start=$(date +%s%N)
  curl -s -o "$work/ref/setup.zip" "$url" || return 1
  sha256sum "$work/ref/setup.zip" >/dev/null || return 1
  unzip -q -o "$work/ref/setup.zip" -d "$work/ref/out" || return 1
  end=$(date +%s%N)
  [ "$(stat -c %s "$work/ref/out/setup.exe")" = "$unpacked" ] || return 1
  echo $(((end - start) / 1000000))
}
engine() { # one run of the update client's path, in milliseconds
  local out
  out=$(cd "$FQ_BUILD/bin" && wine solvane_install_bench.exe "$winwork" 2>&1) || { echo "$out" >&2; return 1; }
  echo "$out" | sed -n 's/^run_ms=\([0-9.]*\).*/\1/p'
}
ours=() ref=()
for _ in $(seq "$runs"); do
  ref+=("$(reference)") || { echo "the reference run failed" >&2; exit 1; }
  ours+=("$(engine)") || { echo "the update client's run failed" >&2; exit 1; }
done
python3 - "${ours[*]}" "${ref[*]}" "$size" "$unpacked" "$runs" <<'PY'
import statistics, sys
ours = [float(x) for x in sys.argv[1].split()]
ref = [float(x) for x in sys.argv[2].split()]
size, unpacked, runs = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
mb = size / 1048576.0
print("package %.0f MB (unpacks to %.0f MB), median of %d runs each" % (mb, unpacked / 1048576.0, runs))
print("| path | ms (median) | runs |")
print("|---|---|---|")
print("| update client: download + MD5 + signature (SHA-256) + unzip | %.0f | %s |" % (statistics.median(ours), " ".join("%.0f" % x for x in ours)))
print("| curl + sha256sum + unzip | %.0f | %s |" % (statistics.median(ref), " ".join("%.0f" % x for x in ref)))
print("| ratio | %.2f | |" % (statistics.median(ours) / statistics.median(ref)))
PY
