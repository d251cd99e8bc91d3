#!/usr/bin/env python3
"""Self and inclusive sample counts per function from a CSamplingProfiler file (testkit/SamplingProfiler.h).

  bench/profile_report.py SAMPLES [--top N]

Functions of images with symbols (the program, or NAME.debug beside a DLL) are named through nm; other
images (Wine's own DLLs) count under their file name. Inclusive counts come from the words on the stack
that point into named images, so a stale return address left on the stack can count a function that was
not running: read them as upper bounds. "system time by caller" names, for samples stopped inside a
system DLL, the first function of ours on the stack (who asked for the heap, the GDI call, ...)."""
import bisect
import collections
import os
import re
import subprocess
import sys


def unix_path(path):
    m = re.match(r'^[A-Za-z]:(.*)$', path)
    if m and path[0] in 'Zz':
        return m.group(1).replace('\\', '/')
    return None


class Image:
    def __init__(self, base, size, path):
        self.base, self.end, self.path = base, base + size, path
        self.name = re.split(r'[\\/]', path)[-1]
        self.addresses, self.symbols = [], []
        self.sections = []  # (start, end, bytes) of the code sections
        local = unix_path(path)
        if not local:
            return
        for candidate in (local + '.debug', local):
            if os.path.exists(candidate) and self.load(candidate, local):
                return

    def load(self, symbols_file, image_file):
        try:
            header = subprocess.run(['i686-w64-mingw32-objdump', '-p', image_file], capture_output=True,
                                    text=True).stdout
            image_base = int(re.search(r'ImageBase\s+([0-9a-fA-F]+)', header).group(1), 16)
            out = subprocess.run(['i686-w64-mingw32-nm', '-C', '--defined-only', symbols_file],
                                 capture_output=True, text=True).stdout
        except (OSError, AttributeError):
            return False
        shift = self.base - image_base
        try:
            heads = subprocess.run(['i686-w64-mingw32-objdump', '-h', image_file], capture_output=True,
                                   text=True).stdout
            with open(image_file, 'rb') as f:
                data = f.read()
            lines = heads.splitlines()
            for i, line in enumerate(lines):
                parts = line.split()
                if len(parts) >= 6 and parts[1] == '.text' and i + 1 < len(lines) and 'CODE' in lines[i + 1]:
                    size, vma, offset = int(parts[2], 16), int(parts[3], 16), int(parts[5], 16)
                    self.sections.append((vma + shift, vma + shift + size, data[offset:offset + size]))
        except OSError:
            pass
        entries = []
        for line in out.splitlines():
            parts = line.split(' ', 2)
            if len(parts) == 3 and parts[1] in 'TtWw':
                entries.append((int(parts[0], 16) + shift, parts[2]))
        entries.sort()
        self.addresses = [a for a, _ in entries]
        self.symbols = [s for _, s in entries]
        return bool(entries)

    def after_call(self, address):
        """Whether address follows a call instruction (a return address, not a stale data word)."""
        for start, end, code in self.sections:
            if start + 7 <= address < end:
                at = address - start
                if code[at - 5] == 0xE8:
                    return True
                for back in (2, 3, 6, 7):  # call r/m32: FF /2 with a modrm of its length
                    if code[at - back] == 0xFF and (code[at - back + 1] >> 3) & 7 == 2:
                        return True
                return False
        return not self.sections

    def named(self):
        return bool(self.addresses)

    def function(self, address):
        if not self.addresses:
            return self.name
        i = bisect.bisect_right(self.addresses, address) - 1
        return self.symbols[i] if i >= 0 else self.name


def main():
    args = sys.argv[1:]
    top = 40
    if '--top' in args:
        i = args.index('--top')
        top = int(args[i + 1])
        del args[i:i + 2]
    images, samples = [], []
    with open(args[0]) as f:
        for line in f:
            if line.startswith('module '):
                _, base, size, path = line.rstrip('\n').split(' ', 3)
                images.append(Image(int(base, 16), int(size, 16), path))
            else:
                samples.append([int(w, 16) for w in line.split()])
    images.sort(key=lambda m: m.base)
    bases = [m.base for m in images]

    def image_of(address):
        i = bisect.bisect_right(bases, address) - 1
        return images[i] if i >= 0 and address < images[i].end else None

    def name_of(address):
        m = image_of(address)
        return m.function(address) if m else '?'

    selfs, inclusive, by_caller = collections.Counter(), collections.Counter(), collections.Counter()
    for sample in samples:
        eip, stack = sample[0], sample[1:]
        leaf = name_of(eip)
        selfs[leaf] += 1
        seen = {leaf}
        first_ours = None
        for word in stack:
            m = image_of(word)
            if m and m.named() and m.after_call(word):
                f = m.function(word)
                if first_ours is None:
                    first_ours = f
                seen.add(f)
        for f in seen:
            inclusive[f] += 1
        leaf_image = image_of(eip)
        if leaf_image and not leaf_image.named():
            by_caller['%s <- %s' % (leaf_image.name, first_ours)] += 1
    n = max(len(samples), 1)
    print('%d samples' % len(samples))
    for title, counter in (('self', selfs), ('inclusive (upper bound)', inclusive),
                           ('system time by caller', by_caller)):
        print('\n%s' % title)
        for f, c in counter.most_common(top):
            print('%6.1f%% %6d  %s' % (100.0 * c / n, c, f[:160]))


if __name__ == '__main__':
    main()
