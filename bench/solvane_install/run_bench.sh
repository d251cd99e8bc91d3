#!/usr/bin/env bash
# A 200 MB package through the update client under Wine against the same work done by curl, sha256sum
# and unzip on the same file from the same server, in the same run, two pairs:
#   download: the package to a file through Lorrel (solvane_install_bench.exe download) / curl -o
#   install:  download + MD5 + signature (SHA-256) + unzip through the real strategy
#             (solvane_install_bench.exe) / curl + sha256sum + unzip
# The package is made here (a zip of one file of part random, part repeated bytes) and deleted
# afterwards. The runs alternate; median of N runs of each (default 5). Wall time (the update client's
# measured inside the program, without Wine's start) and CPU time (user + system: the Wine process and
# the Wine server, less what a run that only starts costs, measured alternately too; curl, sha256sum
# and unzip); the ratio is the update client's over the reference's.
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

# The Wine server of our prefix: its CPU time counts with the update client's.
wineserver_pid=
for pid in $(pgrep wineserver); do
  if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
    wineserver_pid=$pid
  fi
done
[ -n "$wineserver_pid" ] || { echo "the Wine server of $WINEPREFIX is not running" >&2; exit 1; }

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

python3 - "$work" "$url" "$size" "$unpacked" "$runs" "$FQ_BUILD/bin" "$winwork" "$wineserver_pid" <<'PY'
import os, re, resource, shutil, statistics, subprocess, sys, time
work, url, size, unpacked, runs, bindir, winwork, server_pid = sys.argv[1:9]
ticks = os.sysconf("SC_CLK_TCK")

def server_cpu_ms():
    with open("/proc/%s/stat" % server_pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / ticks
size, unpacked, runs = int(size), int(unpacked), int(runs)
ref_dir = os.path.join(work, "ref")

def children_cpu_ms():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (r.ru_utime + r.ru_stime) * 1000.0

def reference(steps):
    shutil.rmtree(ref_dir, ignore_errors=True)
    os.makedirs(ref_dir)
    package = os.path.join(ref_dir, "setup.zip")
    commands = [["curl", "-s", "-o", package, url]]
    if steps == "install":
        commands += [["sha256sum", package], ["unzip", "-q", "-o", package, "-d", os.path.join(ref_dir, "out")]]
    cpu, start = children_cpu_ms(), time.perf_counter()
    for c in commands:
        subprocess.run(c, check=True, stdout=subprocess.DEVNULL)
    wall = (time.perf_counter() - start) * 1000.0
    cpu = children_cpu_ms() - cpu
    if os.path.getsize(package) != size or (steps == "install" and
                                             os.path.getsize(os.path.join(ref_dir, "out", "setup.exe")) != unpacked):
        sys.exit("the reference got a wrong file")
    return wall, cpu

def engine(steps):
    args = ["wine", "solvane_install_bench.exe", winwork] + ([steps] if steps != "install" else [])
    cpu = children_cpu_ms() + server_cpu_ms()
    out = subprocess.run(args, cwd=bindir, capture_output=True, text=True)
    cpu = children_cpu_ms() + server_cpu_ms() - cpu
    m = re.search(r"run_ms=([0-9.]+)", out.stdout)
    if out.returncode != 0 or (steps != "startup" and not m):
        sys.exit("the update client's run failed:\n" + out.stdout + out.stderr)
    return (float(m.group(1)) if m else 0.0), cpu

results = {(k, s): [] for k in ("ours", "ref") for s in ("download", "install")}
startup = []
for _ in range(runs):
    startup.append(engine("startup")[1])
    for steps in ("download", "install"):
        results[("ref", steps)].append(reference(steps))
        results[("ours", steps)].append(engine(steps))
start_cpu = statistics.median(startup)
for steps in ("download", "install"):
    results[("ours", steps)] = [(w, c - start_cpu) for w, c in results[("ours", steps)]]
shutil.rmtree(ref_dir, ignore_errors=True)

print("package %.0f MB (unpacks to %.0f MB), median of %d alternated runs each; Wine's start: %.0f ms CPU"
      % (size / 1048576.0, unpacked / 1048576.0, runs, start_cpu))
print("| pair | update client ms | reference ms | time ratio | update client CPU ms | reference CPU ms | CPU ratio |")
print("|---|---|---|---|---|---|---|")
for steps, label in (("download", "download to a file / curl"), ("install", "download + MD5 + SHA-256 + unzip / curl + sha256sum + unzip")):
    ours, ref = results[("ours", steps)], results[("ref", steps)]
    ow, oc = statistics.median(w for w, _ in ours), statistics.median(c for _, c in ours)
    rw, rc = statistics.median(w for w, _ in ref), statistics.median(c for _, c in ref)
    print("| %s | %.0f | %.0f | %.2f | %.0f | %.0f | %.2f |" % (label, ow, rw, ow / rw, oc, rc, oc / rc))
for (who, steps), values in sorted(results.items()):
    print("runs %s %s: %s" % (who, steps, " ".join("%.0f/%.0f" % v for v in values)))
PY
