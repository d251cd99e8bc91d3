#!/usr/bin/env python3
"""The scripts' checks: the layer check on small planted trees (each case a set of files and whether the
check passes), and the Wine prefix the suite runs in (one services.exe and one rpcss.exe)."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
CHECK = os.path.join(ROOT, 'scripts', 'check-layers')

# (name, files {path: text}, expected exit status)
CASES = [
    ('a family over the native floor passes',
     {'fq/controls/native/FqNativeChild.h': '#pragma once\n',
      'fq/controls/combo/Box.cpp': '#include "controls/native/FqNativeChild.h"\n',
      'fq/controls/lists/List.cpp': '#include "controls/native/FqNativeChild.h"\n'}, 0),
    ('a higher family over a lower one passes',
     {'fq/controls/basic/CFqCheckButton.h': '#pragma once\n',
      'fq/controls/toolbars/Tab.cpp': '#include "controls/basic/CFqCheckButton.h"\n'}, 0),
    ('combo including lists fails',
     {'fq/controls/lists/List.h': '#pragma once\n',
      'fq/controls/combo/Box.cpp': '#include "controls/lists/List.h"\n'}, 1),
    ('a planted combo <-> lists cycle fails',
     {'fq/controls/lists/List.h': '#pragma once\n#include "controls/combo/Box.h"\n',
      'fq/controls/combo/Box.h': '#pragma once\n#include "controls/lists/List.h"\n'}, 1),
    ('the floor including a family fails',
     {'fq/controls/text/CFqEdit.h': '#pragma once\n',
      'fq/controls/native/CFqEditWnd.cpp': '#include "controls/text/CFqEdit.h"\n'}, 1),
    ('a quoted sibling path beside the file is resolved too',
     {'fq/controls/menu/Menu.h': '#pragma once\n',
      'fq/controls/basic/Button.cpp': '#include "../menu/Menu.h"\n'}, 1),
    ('an unknown control folder is named',
     {'fq/controls/native/Kit.h': '#pragma once\n',
      'fq/controls/gauges/Gauge.cpp': '#include "controls/native/Kit.h"\n'}, 1),
    ('the element folders keep their order',
     {'fq/elements/route/Route.h': '#pragma once\n',
      'fq/elements/kit/Reader.cpp': '#include "elements/route/Route.h"\n'}, 1),
    ('controls over the elements pass, the elements over controls fail',
     {'fq/elements/base/Base.h': '#pragma once\n',
      'fq/controls/basic/Button.h': '#pragma once\n#include "elements/base/Base.h"\n',
      'fq/elements/frames/Frame.cpp': '#include "controls/basic/Button.h"\n'}, 1),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failed = 0
    for name, files, want in CASES:
        got, out = run(files)
        if got != want:
            failed += 1
            print('FAIL: %s: exit %d, expected %d\n%s' % (name, got, want, out))
        else:
            print('ok: %s' % name)
    # The real tree is clean.
    real = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
    if real.returncode != 0:
        failed += 1
        print('FAIL: the repository itself breaks the layer rule\n' + real.stdout)
    failed += check_prefix()
    return 1 if failed else 0


def check_prefix():
    """The prefix scripts/test made and started must be sound, or every RpcSs call of the suite stalls."""
    if not os.environ.get('WINEPREFIX'):
        print('skipped: no WINEPREFIX (run through scripts/test)')
        return 0
    env_sh = os.path.join(ROOT, 'scripts', 'lib', 'env.sh')
    done = subprocess.run(['bash', '-c', 'source "$1" && fq_prefix_sound && fq_prefix_programs', 'check', env_sh],
                          capture_output=True, text=True)
    if done.returncode != 0:
        print('FAIL: the prefix %s lacks one services.exe and one rpcss.exe; it runs:\n%s'
              % (os.environ['WINEPREFIX'], subprocess.run(['bash', '-c', 'source "$1" && fq_prefix_programs',
                                                          'list', env_sh], capture_output=True,
                                                         text=True).stdout))
        return 1
    print('ok: the prefix runs one services.exe and one rpcss.exe')
    return 0


if __name__ == '__main__':
    sys.exit(main())
