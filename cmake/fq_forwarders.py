#!/usr/bin/env python3
"""Writes the forwarding templates of the interfaces in a header that widl made from one IDL file.

For each interface I declared there (C++ form: `I : public Base { virtual R STDMETHODCALLTYPE m(...) = 0; }`)
the output holds

    template <class T, class Base> class FqForwardI : public Base {
    public:
        STDMETHOD(m)(params) override { return static_cast<T *>(this)->GetImpl().m(names); }
        ...
    };

with one forwarder per method I declares itself (not those of its bases): a coclass T derives it over the
templates of the interfaces below and implements every method of I in its implementation class under the
interface's name. A coclass that answers a method itself overrides it again.

Usage: fq_forwarders.py WIDL_HEADER OUTPUT_HEADER
"""
import os
import re
import sys

INTERFACE_RE = re.compile(r'MIDL_INTERFACE\("[^"]*"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{(.*?)\n\};', re.S)
METHOD_RE = re.compile(r'virtual\s+([\w\s\*]+?)\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([^)]*)\)\s*=\s*0\s*;', re.S)


def parameters(text):
    text = ' '.join(text.split())
    if not text or text == 'void':
        return [], []
    decls, names = [], []
    for part in text.split(','):
        part = part.strip()
        m = re.match(r'(.*?)(\w+)(\s*\[\s*\d*\s*\])?$', part)
        if not m:
            raise ValueError('cannot read parameter %r' % part)
        decls.append(part)
        names.append(m.group(2))
    return decls, names


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        text = f.read()
    # Only the C++ declarations (widl writes a C form after them).
    lines = ['// Made from %s by cmake/fq_forwarders.py; not to be edited.' % os.path.basename(source),
             '#pragma once', '', '#include "%s"' % os.path.basename(source), '']
    for name, base, body in INTERFACE_RE.findall(text):
        lines.append('template <class T, class Base> class FqForward%s : public Base {' % name)
        lines.append('public:')
        for result, method, params in METHOD_RE.findall(body):
            decls, names = parameters(params)
            result = ' '.join(result.split())
            call = 'static_cast<T *>(this)->GetImpl().%s(%s)' % (method, ', '.join(names))
            if result == 'HRESULT':
                head = 'STDMETHOD(%s)(%s)' % (method, ', '.join(decls))
            else:
                head = 'STDMETHOD_(%s, %s)(%s)' % (result, method, ', '.join(decls))
            lines.append('    %s override { return %s; }' % (head, call))
        lines.append('};')
        lines.append('')
    content = '\n'.join(lines)
    old = None
    if os.path.exists(output):
        with open(output, encoding='utf-8') as f:
            old = f.read()
    if old != content:
        with open(output, 'w', encoding='utf-8') as f:
            f.write(content)
    return 0


if __name__ == '__main__':
    sys.exit(main())
