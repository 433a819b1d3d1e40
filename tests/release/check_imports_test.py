#!/usr/bin/env python3
"""tools/check-imports.py against DLLs that break its rules: a fixture built to import Vista
functions and a non-system DLL with version 6.0 headers, and copies of a clean plug-in with one
header field or one import name changed. Each case must fail and name what is wrong."""

import os
import subprocess
import sys
import tempfile

checker, allowed, forbidden, clean, fixture = sys.argv[1:6]


def run(path):
    result = subprocess.run([sys.executable, checker, "--allowed", allowed, "--forbidden", forbidden, path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def patched(data, at, replacement):
    return data[:at] + replacement + data[at + len(replacement):]


with open(clean, "rb") as f:
    good = f.read()
pe = int.from_bytes(good[0x3C:0x40], "little")
name = os.path.basename(clean)
# Every plug-in imports VirtualQuery (for the C runtime's start-up); a copy asks for another function
# of at most as many letters instead.
assert b"VirtualQuery\0" in good


def renamed(function):
    return good.replace(b"VirtualQuery\0", function.encode().ljust(len("VirtualQuery\0"), b"\0"))


# (what, file bytes or None for the fixture, exit status, lines the output must hold)
cases = [
    ("clean plug-in", good, 0, ["0 fault(s)"]),
    ("fixture", None, 1, [
        "imports KERNEL32.dll!GetTickCount64 (The 64-bit tick count",
        "imports KERNEL32.dll!AcquireSRWLockExclusive (Synchronisation of Windows Vista",
        "imports KERNEL32.dll!ReleaseSRWLockExclusive (Synchronisation of Windows Vista",
        "imports from VERSION.dll, which is not an allowed system DLL",
        "operating-system version 6.0, above 5.1",
        "subsystem version 6.0, above 5.1"]),
    ("import renamed to a fibre-local storage function", renamed("FlsGetValue"), 1,
     ["imports KERNEL32.dll!FlsGetValue (Fibre-local storage"]),
    # The reason of a group whose comment takes two lines is both lines.
    ("import renamed to a file function of Vista", renamed("CancelIoEx"), 1,
     ["imports KERNEL32.dll!CancelIoEx (File information by handle, final paths, links, streams, "
      "transactions and I/O cancelling of Windows Vista and later.)"]),
    ("import renamed to a secure C runtime function", renamed("_wfopen_s"), 1,
     ["imports KERNEL32.dll!_wfopen_s (C runtime functions that the msvcrt.dll of Windows XP lacks"]),
    ("machine x86-64", patched(good, pe + 4, b"\x64\x86"), 1, ["machine 0x8664, not i386"]),
    ("PE32+ magic", patched(good, pe + 24, b"\x0b\x02"), 1, ["optional header magic 0x20b, not PE32"]),
    ("operating-system version 5.2", patched(good, pe + 24 + 40, b"\x05\x00\x02\x00"), 1,
     ["operating-system version 5.2, above 5.1"]),
    ("subsystem version 10.0", patched(good, pe + 24 + 48, b"\x0a\x00\x00\x00"), 1,
     ["subsystem version 10.0, above 5.1"]),
    ("truncated file", good[:pe + 30], 1, ["not a readable PE file"]),
    ("not a PE file", b"plain text\n", 1, ["not a readable PE file: no MZ header"]),
]

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    for what, data, status, expected in cases:
        path = fixture
        if data is not None:
            path = os.path.join(scratch, name)
            with open(path, "wb") as f:
                f.write(data)
        code, output = run(path)
        faults = [line for line in output.splitlines() if line.startswith("FAULT ")]
        problems = []
        if code != status:
            problems.append("exit status %d, expected %d" % (code, status))
        if "Traceback" in output:
            problems.append("the checker crashed")
        for text in expected:
            if not any(text in line for line in output.splitlines()):
                problems.append("no line holds %r" % text)
        if any(os.path.basename(path) + ":" not in line for line in faults):
            problems.append("a fault line does not name the DLL")
        if problems:
            failures += 1
            print("FAIL %s: %s\n%s" % (what, "; ".join(problems), output))
        else:
            print("ok   %s" % what)
sys.exit(1 if failures else 0)
