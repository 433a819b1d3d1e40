#!/usr/bin/env python3
"""The version file's reader (cmake/version.cmake, run as a script): a well-formed VERSION gives its
version, and a missing or malformed one stops with an error naming the file and the expected form."""

import os
import subprocess
import sys
import tempfile

cmake, module = sys.argv[1:3]

# (file contents or None for a missing file, the version printed or None for an error)
cases = [
    ("1.0.0\n", "1.0.0"),
    ("  2.13.400\r\n\n", "2.13.400"),   # surrounding white space and CRLF are fine
    ("0.0.0", "0.0.0"),
    ("65535.65535.65535", "65535.65535.65535"),
    (None, None),                       # missing
    ("", None),                         # empty
    ("1.0", None),                      # two parts
    ("1.0.0.0", None),                  # four parts
    ("v1.0.0", None),
    ("1.0.0-rc1", None),
    ("01.0.0", None),                   # a leading zero would differ from the resource's number
    ("1.65536.0", None),                # above a resource field's 16 bits
    ("123456.0.0", None),
    ("1.0.0\n2.0.0\n", None),           # anything besides the version
    ("1. 0.0", None),
]

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    path = os.path.join(scratch, "VERSION")
    for contents, expected in cases:
        if os.path.exists(path):
            os.remove(path)
        if contents is not None:
            with open(path, "w", newline="") as f:
                f.write(contents)
        result = subprocess.run([cmake, "-DVERSION_FILE=" + path, "-P", module],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        printed = result.stderr.strip()  # message() without a mode prints to stderr
        flat = " ".join(printed.split())
        if expected is not None:
            ok = result.returncode == 0 and printed == expected
        else:
            ok = result.returncode != 0 and path in flat and "MAJOR.MINOR.PATCH" in flat
        print("%s %r -> %s" % ("ok  " if ok else "FAIL", contents, flat if not ok else (expected or "refused")))
        failures += not ok
sys.exit(1 if failures else 0)
