#!/usr/bin/env bash
# What loading the shipped DLLs costs a host: each asks for an image base of its own, none overlapping
# another (a DLL loaded away from its base has all its code copied into private memory to relocate
# it), and Fq.dll and Mirrane.dll leave the system DLLs that only some controls and actions need out of
# their import tables (their calls are looked up on first use).
# Usage: check_load_footprint.sh <objdump> <DLL>...
set -u
objdump=$1
shift
fail=0
ranges=()
for file in "$@"; do
  headers=$("$objdump" -p "$file") || { echo "$file: not readable"; fail=1; continue; }
  base=$(awk '$1 == "ImageBase" {print $2}' <<<"$headers")
  size=$(awk '$1 == "SizeOfImage" {print $2}' <<<"$headers")
  ranges+=("$((16#$base)) $((16#$base + 16#$size)) ${file##*/}")
  case "${file##*/}" in
    Fq.dll | Mirrane.dll)
      for dll in comctl32 shell32 urlmon windowscodecs; do
        grep -qi "DLL Name: $dll\.dll" <<<"$headers" && { echo "${file##*/} imports $dll.dll at load"; fail=1; }
      done ;;
  esac
done
for ((i = 0; i < ${#ranges[@]}; ++i)); do
  read -r a0 a1 an <<<"${ranges[i]}"
  for ((j = i + 1; j < ${#ranges[@]}; ++j)); do
    read -r b0 b1 bn <<<"${ranges[j]}"
    if ((a0 < b1 && b0 < a1)); then
      echo "$an and $bn ask for overlapping image bases"
      fail=1
    fi
  done
done
[ $fail = 0 ] && echo "image bases apart and lazy imports kept out: $#"
exit $fail
