#!/usr/bin/env bash
# Builds the README's host example from the README (target FqReadmeHost, cut out of README.md by its
# markers and compiled with the project's flags) and runs it under Wine on the sample's markup.
# Usage: run_example.sh <cmake> <build folder> <wine> <FqReadmeHost.exe>
set -u
cmake=$1 build=$2 wine=$3 exe=$4
if ! out=$("$cmake" --build "$build" --target FqReadmeHost 2>&1); then
  echo "the README's host example does not build:"
  grep -E 'error|\.inc' <<<"$out" | head -40
  exit 1
fi
cd "$(dirname "$exe")" || exit 1
run=$("$wine" "$exe" 2>&1)
code=$?
echo "$run"
[ $code = 0 ] || { echo "the README's host example exits $code"; exit 1; }
grep -q '^readme host: window .* visible' <<<"$run" || { echo "no window line"; exit 1; }
exit 0
