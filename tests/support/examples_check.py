# SPDX-License-Identifier: MIT
"""Runs sesscan and runpick of another build (Windows under Wine, WebAssembly under Node) on the
example recordings and compares stdout, stderr and the exit status with the expected results,
byte for byte. An expected error line that carries a Linux error number is compared in the other
system's form, which the caller supplies.

    run(examples, command, system_form)

command(tool, args) gives the command line of one run; system_form(name, tool, args, code, kind) gives
the text of the error line after "Error: " for the Linux code and the kind of the expected line,
or None when that system has no form for it (the case is skipped). Prints one line per failed or skipped case,
ends with "N passed, M failed, K skipped" and returns the exit status.
"""
import gzip, os, re, subprocess

LINUX_OS_ERROR = re.compile(rb'^Error: Os \{ code: (\d+), kind: (\w+), message: "[^"]*" \}$', re.M)


class NoForm(Exception):
    pass


def quoted(text):
    """Text quoted as the error line quotes it."""
    return b'"' + re.sub(rb'(["\\])', rb'\\\1', text) + b'"'


def first_difference(got, want):
    g, w = got.split(b'\n'), want.split(b'\n')
    for i in range(max(len(g), len(w))):
        a = g[i] if i < len(g) else b'<end>'
        b = w[i] if i < len(w) else b'<end>'
        if a != b:
            return 'line %d: got %r, want %r' % (i + 1, a[:160], b[:160])
    return 'same lines, different bytes'


def run(examples, command, system_form):
    passed = failed = skipped = 0
    recordings = os.path.join(examples, 'recordings')
    for line in open(os.path.join(examples, 'cases.txt'), encoding='utf-8'):
        name, tool, *args = line.rstrip('\n').split('\t')
        exp = os.path.join(examples, 'expected', name)
        want_out = gzip.open(exp + '.out.gz').read()
        want_err = open(exp + '.err', 'rb').read()
        want_status = int(open(exp + '.status').read())

        def replace(m):
            form = system_form(name, tool, args, int(m.group(1)), m.group(2))
            if form is None:
                raise NoForm(int(m.group(1)))
            return b'Error: ' + form

        try:
            want_err = LINUX_OS_ERROR.sub(replace, want_err)
        except NoForm as e:
            skipped += 1
            print('%s: skipped, its expected text carries Linux error %s, which has no form here'
                  % (name, e.args[0]))
            continue
        p = subprocess.run(command(tool, args), cwd=recordings, stdin=subprocess.DEVNULL,
                           capture_output=True)
        problems = []
        if p.returncode != want_status:
            problems.append('exit status %d, want %d' % (p.returncode, want_status))
        if p.stdout != want_out:
            problems.append('stdout ' + first_difference(p.stdout, want_out))
        if p.stderr != want_err:
            problems.append('stderr ' + first_difference(p.stderr, want_err))
        if problems:
            failed += 1
            print('%s (%s %s): %s' % (name, tool, ' '.join(args), '; '.join(problems)))
        else:
            passed += 1
    print('%d passed, %d failed, %d skipped' % (passed, failed, skipped))
    return 1 if failed else 0
