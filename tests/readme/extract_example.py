#!/usr/bin/env python3
"""Cuts the README's host example out of README.md: each marker line "<!-- example: NAME -->" is followed
by one fenced code block, written as it stands to OUTDIR/NAME.inc (only rewritten when it changed, so an
unchanged example is not rebuilt).

Usage: extract_example.py README.md OUTDIR NAME...
"""
import os
import sys


def block_after(lines, marker):
    for i, line in enumerate(lines):
        if line.strip() == marker:
            rest = lines[i + 1:]
            starts = [j for j, text in enumerate(rest) if text.startswith("```")]
            if len(starts) < 2 or any(text.strip() for text in rest[:starts[0]]):
                raise SystemExit(f"README: {marker} is not followed by a fenced code block")
            return rest[starts[0] + 1:starts[1]]
    raise SystemExit(f"README: no line {marker}")


def main():
    readme, outdir, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    os.makedirs(outdir, exist_ok=True)
    for name in names:
        text = "\n".join(block_after(lines, f"<!-- example: {name} -->")) + "\n"
        path = os.path.join(outdir, name + ".inc")
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
