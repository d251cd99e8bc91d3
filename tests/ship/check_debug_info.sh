#!/usr/bin/env bash
# Shipped binaries are stripped and link to their debug information beside them; a debugger reading the
# shipped Fq.dll still finds the source line of a function.
# Usage: check_debug_info.sh <objdump> <Fq.dll> <other shipped binaries...>
set -u
objdump=$1
shift
fail=0
for file in "$@"; do
  sections=$("$objdump" -h "$file") || { echo "$file: not readable"; fail=1; continue; }
  grep -q '\.gnu_debuglink' <<<"$sections" || { echo "$file: no debug link"; fail=1; }
  grep -q ' \.debug_' <<<"$sections" && { echo "$file: still carries debug sections:" $(grep -o ' \.debug_[a-z_]*' <<<"$sections"); fail=1; }
  "$objdump" -h "$file.debug" 2>/dev/null | grep -q '\.debug_info' || { echo "$file.debug: no debug information"; fail=1; }
done
if command -v gdb >/dev/null 2>&1; then
  line=$(gdb -nx -batch -ex 'info line CFqFrame::InsertChild' "$1" 2>&1)
  grep -q 'CFqFrame.cpp' <<<"$line" || { echo "gdb finds no source line in $1: $line"; fail=1; }
fi
[ $fail = 0 ] && echo "debug information split off: $#"
exit $fail
