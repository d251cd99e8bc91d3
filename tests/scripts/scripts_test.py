#!/usr/bin/env python3
"""The scripts' checks: the layer check on small planted trees (each case a set of files and whether the
check passes), the run lock of a build folder and the runs' own reports (env.sh, tried with tiny commands
under it, never a real build or run), and the Wine prefix the suite runs in (one services.exe and one
rpcss.exe)."""
import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
CHECK = os.path.join(ROOT, 'scripts', 'check-layers')
ENV_SH = os.path.join(ROOT, 'scripts', 'lib', 'env.sh')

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
    failed += check_lock()
    failed += check_reports()
    failed += check_prefix()
    return 1 if failed else 0


def env_bash(script, build, args=()):
    """bash running script after sourcing env.sh ($1; the script's own arguments follow), for the build
    folder build. The lock of the run this test runs under (scripts/test's, on the real build folder) is
    in the environment, as it is for every helper scripts/test starts."""
    env = dict(os.environ, FQ_BUILD_DIR=build, ENV_SH=ENV_SH)
    return subprocess.Popen(['bash', '-c', 'source "$1" || exit 9\nshift\n' + script, 'run', ENV_SH] + list(args),
                            env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finish(proc, stdin=''):
    out, err = proc.communicate(stdin, timeout=30)
    return proc.returncode, out, err


def check_lock():
    """Two runs in one build folder: the second stops at once and names the first; helpers of the first
    that source env.sh again pass; another folder is free; the lock ends with its run, even a killed one."""
    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        build, other = os.path.join(tmp, 'build'), os.path.join(tmp, 'other')
        # The holder takes the lock, a helper of its own takes it again, then it waits for its stdin.
        holder = env_bash('fq_lock_build first-run || exit 3\n'
                          'bash -c \'source "$1" && fq_lock_build helper && echo helper-passed\' helper "$ENV_SH" '
                          '2>&1 || echo helper-refused\n'
                          'echo held\nread -r _\n', build)
        first = holder.stdout.readline().strip()
        held = holder.stdout.readline().strip()
        if first != 'helper-passed' or held != 'held':
            failed.append('the holder or its helper did not get the lock: %r %r' % (first, held))
        else:
            start = time.monotonic()
            rc, out, err = finish(env_bash('fq_lock_build second-run && echo ran', build))
            if rc != 1 or 'ran' in out:
                failed.append('a second run in the same folder was not refused: exit %d, %r' % (rc, out))
            for want in ('second-run: ', build, 'first-run (pid %d,' % holder.pid):
                if want not in err:
                    failed.append('the refusal does not name %r: %r' % (want, err))
            if time.monotonic() - start > 10:
                failed.append('the second run waited instead of stopping at once')
            rc, out, _ = finish(env_bash('fq_lock_build other-run && echo ran', other))
            if rc != 0 or out.strip() != 'ran':
                failed.append('a run in another folder was refused: exit %d' % rc)
        finish(holder, 'done\n')
        rc, _, err = finish(env_bash('fq_lock_build after-run', build))
        if rc != 0:
            failed.append('the lock outlived the run that ended: %r' % err)

        # A run killed outright (no exit trap) leaves nothing behind that holds the folder.
        killed = env_bash('fq_lock_build killed-run || exit 3\necho held\nread -r _\n', build)
        if killed.stdout.readline().strip() != 'held':
            failed.append('the run to be killed did not get the lock')
        killed.kill()
        finish(killed)
        rc, _, err = finish(env_bash('fq_lock_build after-kill', build))
        if rc != 0:
            failed.append('the lock outlived the killed run: %r' % err)
        lock = os.path.join(build, '.fq-run.lock')
        if not os.path.exists(lock) or not open(lock).read().startswith('after-kill (pid '):
            failed.append('the lock file does not name the run that holds it')
    for text in failed:
        print('FAIL: run lock: ' + text)
    if not failed:
        print('ok: run lock: one run per build folder, its helpers pass, another folder is free, it ends with its run')
    return len(failed)


def check_reports():
    """What a run says: an interrupted command is told as interrupted (130) and is stopped, a finished
    one keeps its status; a step that ended well without its files says so, not 'exit code 0'."""
    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        run = env_bash("trap 'exit 130' INT TERM\n"
                       "fq_interruptible the-run sh -c 'echo started; exec sleep 60'\necho \"rc=$?\"\n", tmp)
        if run.stdout.readline().strip() != 'started':
            failed.append('the interruptible command did not start')
        start = time.monotonic()
        run.send_signal(signal.SIGINT)
        rc, out, err = finish(run)
        if out.strip() != 'rc=130' or 'the-run was interrupted' not in err or time.monotonic() - start > 10:
            failed.append('an interrupt was not told as one: %r %r' % (out, err))
        rc, out, err = finish(env_bash("fq_interruptible the-run sh -c 'exit 3'\necho \"rc=$?\"\n", tmp))
        if out.strip() != 'rc=3' or err:
            failed.append('a command that ended by itself lost its status: %r %r' % (out, err))

        there = os.path.join(tmp, 'there.png')
        open(there, 'w').close()
        missing = os.path.join(tmp, 'missing.png')
        # (exit code, files, whether the step failed, what its message holds, what it must not hold)
        for code, files, want_failed, holds, lacks in [
                (0, [there], False, '', None),
                (0, [there, missing], True, 'ended without an error but did not write: ' + missing, 'exit code'),
                (1, [there], True, 'The step failed (exit code 1).', None),
                (3, [missing], True, 'The step failed (exit code 3).', None)]:
            rc, _, err = finish(env_bash('fq_step_failed "The step" "$@"', tmp, [str(code)] + files))
            if (rc == 0) != want_failed or holds not in err or (lacks and lacks in err) or (not holds and err):
                failed.append('step of exit code %d with %s: status %d, %r' % (code, files, rc, err))
    for text in failed:
        print('FAIL: reports: ' + text)
    if not failed:
        print('ok: reports: interrupts, finished commands and steps without their files are told as they are')
    return len(failed)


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
