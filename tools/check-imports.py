#!/usr/bin/env python3
"""Checks that DLLs load on 32-bit Windows XP SP3: lists every import of every DLL given (or of every
*.dll in a folder given) and fails on

- an import from a DLL outside the allowed set (--allowed, one name a line),
- an imported function in the forbidden list (--forbidden, names or shell-style patterns in groups,
  the comment line above each group giving the reason),
- header fields the loader reads: PE32 (optional header magic 0x10B), machine i386 (0x14C), and an
  operating-system and subsystem version of at most 5.1.

The PE file is read by pe.py, with the standard library only. Each fault is printed on a line of its own
naming the DLL (and the function). Exit status: 0 clean, 1 a fault, 2 wrong use.
"""

import argparse
import fnmatch
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe import PE32_MAGIC, MACHINE_I386, BadPE, PEFile  # noqa: E402

HIGHEST_VERSION = (5, 1)  # Windows XP


def read_list(path):
    """The entries of a list file: [(entry, reason)], the reason being the comment lines just above
    the entry's group, joined."""
    entries, reason, in_comment = [], [], False
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if line.startswith("#"):
                if not in_comment:
                    reason = []
                reason.append(line.lstrip("# ").strip())
            elif line:
                entries.append((line, " ".join(reason)))
            in_comment = line.startswith("#")
    return entries


def check(path, allowed, forbidden, out):
    """Prints the DLL's header and imports to out; returns its faults as lines."""
    name = os.path.basename(path)
    try:
        with open(path, "rb") as f:
            pe = PEFile(f.read())
        imports = pe.imports()
    except (OSError, BadPE, struct.error, ValueError) as e:
        return ["%s: not a readable PE file: %s" % (name, e)]
    faults = []
    print("%s: magic %#x, machine %#x, operating system %d.%d, subsystem %d.%d"
          % ((name, pe.magic, pe.machine) + pe.os_version + pe.subsystem_version), file=out)
    if pe.magic != PE32_MAGIC:
        faults.append("%s: optional header magic %#x, not PE32 (%#x)" % (name, pe.magic, PE32_MAGIC))
    if pe.machine != MACHINE_I386:
        faults.append("%s: machine %#x, not i386 (%#x)" % (name, pe.machine, MACHINE_I386))
    for field, version in (("operating-system", pe.os_version), ("subsystem", pe.subsystem_version)):
        if version > HIGHEST_VERSION:
            faults.append("%s: %s version %d.%d, above %d.%d (Windows XP)" % ((name, field) + version + HIGHEST_VERSION))
    for dll, functions in imports:
        print("  %s: %s" % (dll, " ".join(functions)), file=out)
        if dll.split(" ")[0].lower() not in allowed:
            faults.append("%s: imports from %s, which is not an allowed system DLL" % (name, dll))
        for function in functions:
            for pattern, reason in forbidden:
                if fnmatch.fnmatchcase(function, pattern):
                    faults.append("%s: imports %s!%s (%s)" % (name, dll, function, reason))
                    break
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--allowed", required=True, help="file of the DLLs that may be imported")
    parser.add_argument("--forbidden", required=True, help="file of the functions that may not be imported")
    parser.add_argument("dlls", nargs="+", help="DLLs, or folders whose *.dll are all checked")
    args = parser.parse_args()
    try:
        allowed = {entry.lower() for entry, _ in read_list(args.allowed)}
        forbidden = read_list(args.forbidden)
    except OSError as e:
        print("check-imports: %s" % e, file=sys.stderr)
        return 2
    paths = []
    for given in args.dlls:
        if os.path.isdir(given):
            found = sorted(f for f in os.listdir(given) if f.lower().endswith(".dll"))
            if not found:
                print("check-imports: no DLL in %s" % given, file=sys.stderr)
                return 2
            paths += [os.path.join(given, f) for f in found]
        else:
            paths.append(given)
    faults = []
    for path in paths:
        faults += check(path, allowed, forbidden, sys.stdout)
    for fault in faults:
        print("FAULT " + fault)
    print("%d DLL(s) checked, %d fault(s)" % (len(paths), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
