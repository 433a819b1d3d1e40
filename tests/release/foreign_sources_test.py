#!/usr/bin/env python3
"""The rule that a deliverable compiles only its own folder's and frame/'s sources
(cmake/foreign_sources.cmake, run as a script): which sources of a list are another deliverable's."""

import subprocess
import sys

cmake, module = sys.argv[1:3]
root = "/src/tree"

# (sources, in the order a target lists them; the foreign ones expected)
cases = [
    (["picture/registration.cpp", "picture/kernels/blur.cpp", "frame/entry.cpp"], []),
    (["frame/services.cpp", "system/strings.cpp", "frame/quicktime.cpp"], []),   # frame/ is everyone's
    (["interface/rect.cpp", "streams/values.cpp"], ["streams/values.cpp"]),
    # The own folder is the first deliverable folder named, wherever frame/ stands.
    (["frame/entry.cpp", "streams/ram_stream.cpp", "system/misc.cpp", "streams/values.cpp"],
     ["system/misc.cpp"]),
    # Absolute paths and "." or ".." steps name the same files.
    (["lookup/lookup.cpp", root + "/display/modes.cpp", "lookup/../picture/pixels.cpp", "./lookup/x.cpp"],
     ["display/modes.cpp", "picture/pixels.cpp"]),
    # The build folder's generated files, files outside the tree and a folder merely named alike.
    (["filesystem/icons.cpp", root + "/build/win/version/YVKIconPlugin.rc", "/usr/src/other.cpp",
      "pictures/x.cpp", "display"], []),
]

failures = 0
for sources, expected in cases:
    result = subprocess.run([cmake, "-DROOT=" + root, "-DSOURCES=" + ";".join(sources), "-P", module],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    got = [s for s in result.stderr.strip().split(";") if s]  # message() prints to stderr
    ok = result.returncode == 0 and got == expected
    print("%s %s -> %s" % ("ok  " if ok else "FAIL", sources, got if ok else "%r, want %r (%s)"
                           % (got, expected, result.stderr.strip())))
    failures += not ok
sys.exit(1 if failures else 0)
