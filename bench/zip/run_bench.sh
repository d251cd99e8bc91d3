#!/usr/bin/env bash
# Unzip of a 100 MB archive: NqZip.dll (under Wine) against unzip, same archive, same run. Best of 3
# for each; the ratio is NqZip's time over unzip's.
#   bench/zip/run_bench.sh [build folder]   (default: build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export FQ_BUILD_DIR=${1:-${FQ_BUILD_DIR:-build}}
source "$root/scripts/lib/env.sh"
trap 'rm -rf "$work"; fq_cleanup' EXIT
command -v unzip >/dev/null || { echo "unzip is missing (apt-get install unzip)" >&2; exit 1; }
fq_start_wine || exit 1
work=$(mktemp -d)

# About 100 MB of archive: text-like files that deflate to a third, plus incompressible ones (stored).
python3 - "$work/bench.zip" <<'PY'
import random, sys, zipfile
rnd = random.Random(7)
words = [("".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9))) + " ").encode()
         for _ in range(5000)]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(18):
        text = b"".join(rnd.choices(words, k=1500000))[: 8 * 1024 * 1024]
        z.writestr("text/part%02d.txt" % i, text)
    for i in range(4):
        z.writestr("bin/blob%02d.bin" % i, rnd.randbytes(8 * 1024 * 1024), compress_type=zipfile.ZIP_STORED)
PY
archive_mb=$(python3 -c "import os; print('%.1f' % (os.path.getsize('$work/bench.zip') / 1048576.0))")

best_unzip=
for _ in 1 2 3; do
    rm -rf "$work/u"
    t0=$(date +%s%N)
    unzip -q -o "$work/bench.zip" -d "$work/u"
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best_unzip" ] || [ "$ms" -lt "$best_unzip" ]; then best_unzip=$ms; fi
done

winpath() { echo "Z:${1//\//\\}"; }
out=$(cd "$FQ_BUILD/bin" && wine zip_bench.exe "$(winpath "$work/bench.zip")" "$(winpath "$work/n")\\" 3) || { echo "$out"; exit 1; }
diff -r -q "$work/u" "$work/n" >/dev/null || { echo "the two unpacked trees differ" >&2; exit 1; }
nq_ms=$(echo "$out" | sed -n 's/.*nqzip_ms=\([0-9.]*\).*/\1/p')
unpacked_mb=$(du -sm "$work/u" | cut -f1)
python3 - "$nq_ms" "$best_unzip" "$archive_mb" "$unpacked_mb" <<'PY'
import sys
nq, uz, amb, umb = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
print("unzip %s MB archive (%s MB unpacked): NqZip %.0f ms, unzip %.0f ms, ratio NqZip/unzip %.2f" % (amb, umb, nq, uz, nq / uz))
PY
