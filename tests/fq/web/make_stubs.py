#!/usr/bin/env python3
"""Writes stub classes of platform interfaces for the tests' fake browser and document.

For each interface named, the output holds

    class FqStubI : public I {
    public:
        STDMETHOD(m)(params) override { return E_NOTIMPL; }   (every method of I and its bases above IDispatch)
    };

so that a fake derives the stub and overrides only what it answers. The methods are read from the C++
declarations of the SDK headers given (MIDL_INTERFACE blocks).

Usage: make_stubs.py OUTPUT HEADER... -- INTERFACE...
"""
import re
import sys

INTERFACE_RE = re.compile(r'MIDL_INTERFACE\("[^"]*"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{(.*?)\n\};', re.S)
METHOD_RE = re.compile(r'virtual\s+([\w\s\*]+?)\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([^)]*)\)\s*=\s*0\s*;', re.S)
ROOTS = {'IUnknown', 'IDispatch'}


def main():
    split = sys.argv.index('--')
    output, headers, names = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    interfaces = {}
    for header in headers:
        with open(header, encoding='utf-8', errors='replace') as f:
            for name, base, body in INTERFACE_RE.findall(f.read()):
                interfaces.setdefault(name, (base, body))
    lines = ['// Made by tests/fq/web/make_stubs.py; not to be edited.', '#pragma once', '',
             '#include <windows.h>', '#include <exdisp.h>', '#include <mshtml.h>', '']
    for name in names:
        chain, current = [], name
        while current not in ROOTS:
            if current not in interfaces:
                raise SystemExit('interface %s not found' % current)
            chain.append(current)
            current = interfaces[current][0]
        lines.append('class FqStub%s : public %s {' % (name, name))
        lines.append('public:')
        for level in reversed(chain):
            for result, method, params in METHOD_RE.findall(interfaces[level][1]):
                params = re.sub(r'\s*=\s*[^,]+', '', ' '.join(params.split()))
                result = ' '.join(result.split())
                head = ('STDMETHOD(%s)(%s)' % (method, params) if result == 'HRESULT'
                        else 'STDMETHOD_(%s, %s)(%s)' % (result, method, params))
                lines.append('    %s override { return E_NOTIMPL; }' % head)
        lines.append('};')
        lines.append('')
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
