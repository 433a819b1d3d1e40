#!/usr/bin/env python3
"""Writes the release package of the plug-ins, dist/YVK-plugins-<version>.zip.

    tools/package.py [--dist DIR] [--maps DIR] [--out FILE] [--version-file FILE]

The zip holds one folder, YVK-plugins-<version>/, with the eleven DLLs, reference.md (from
docs/reference.md), examples/ (every file of examples/: the scripts, their outputs and any data),
INSTALL.txt, NOTICE.txt and SHA256SUMS (sha256sum's format, over every other file of the folder).

The version is the top-level VERSION file, MAJOR.MINOR.PATCH. NOTICE.txt names the third-party code
that the linker put into each DLL, read from the link maps that the build writes (build/win/maps),
with the licence text of each part from tools/package/notices/; an object file of the toolchain that
no notice covers stops the package.

The same inputs give the same bytes: fixed file order, time stamps and attributes. The zip is
written beside its final name and renamed into place, so a failure never leaves a partial zip.
Anything missing (a DLL, a link map, the reference, an example's output, a well-formed version) or
a DLL whose version resource does not carry that version is listed on stderr and nothing is written; the exit code is then 1 (2 for a wrong command line).
"""
import argparse
import hashlib
import os
import re
import sys
import tempfile
import zipfile

import pe

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HERE = os.path.join(ROOT, "tools", "package")

PLUGINS = [
    "YVKPicturePlugin", "YVKResPlugin", "YVKMainPlugin", "YVKLargeStreamPlugin", "YVKRamStreamPlugin",
    "YVKDirectorySizePlugin", "YVKIconPlugin", "YVKLookupPlugin", "YVKRectPlugin", "YVKFontPlugin",
    "YVKMenuPlugin",
]

# Zip entries get this time stamp (the earliest a zip can hold) and plain file attributes.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)
ZIP_MODE = 0o100644 << 16

# Notice sections in the order NOTICE.txt lists them: (key, file in tools/package/notices/).
NOTICES = [
    ("gcc", "gcc-runtime.txt"),
    ("libstdc++", "libstdcxx.txt"),
    ("mingw-w64", "mingw-w64.txt"),
    ("gdtoa", "gdtoa.txt"),
    ("winpthreads", "winpthreads.txt"),
]

# Members of libmingwex.a that come from its gdtoa folder and mingw_pformat.c (Lucent's licence).
GDTOA_MEMBERS = re.compile(
    r"(dmisc|dtoa|g__fmt|g_[a-z]*fmt|gdtoa|gethex|gmisc|hd_init|hexnan|misc|qnan|smisc|strtodg|strtodnrp"
    r"|strtof|strtopx|sum|ulp|mingw_pformat)\.o")


class Refusal(Exception):
    """The package cannot be made; the message lists every reason."""


def read_version(path):
    try:
        with open(path, encoding="ascii") as f:
            text = f.read()
    except FileNotFoundError:
        raise Refusal(f"no version file {path}: it must hold MAJOR.MINOR.PATCH, such as 1.0.0")
    except (OSError, UnicodeDecodeError) as e:
        raise Refusal(f"cannot read the version file {path}: {e}")
    version = text.strip()
    if text.count("\n") > 1 or not re.fullmatch(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)", version):
        raise Refusal(f"the version file {path} holds {text.strip()[:40]!r}: it must hold MAJOR.MINOR.PATCH, "
                      "such as 1.0.0, on one line")
    if any(int(part) > 65535 for part in version.split(".")):
        raise Refusal(f"the version file {path} holds {version!r}: each part of MAJOR.MINOR.PATCH is at most 65535, "
                      "the width of a part of a Windows version resource")
    return version


def linked_parts(map_text):
    """The notice keys of the toolchain's code in one link map, and the toolchain files no key covers.

    The map lists the archive members that the linker took ("path(member)" at the start of a line,
    in its first section) and every object file it loaded ("LOAD path"). The build links our own
    objects and archives by paths relative to its folder; absolute paths are the toolchain's."""
    parts, unknown = set(), set()
    taken = []
    in_members = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            in_members = True
        elif line.startswith(("Discarded input sections", "Allocating common", "Memory Configuration")):
            in_members = False
        elif in_members:
            m = re.match(r"(\S+?\.a)\(([^)]+)\)", line)
            if m:
                taken.append((m.group(1), m.group(2)))
        elif line.startswith("LOAD ") and line.rstrip().endswith(".o"):
            taken.append((line[5:].strip(), ""))
    for path, member in taken:
        path = os.path.normpath(path)
        if not os.path.isabs(path):
            continue
        name = os.path.basename(path)
        if "/lib/gcc/" in path and name in ("libgcc.a", "libgcc_eh.a", "crtbegin.o", "crtend.o"):
            parts.add("gcc")
        elif "/lib/gcc/" in path and name == "libstdc++.a":
            parts.add("libstdc++")
        elif "-w64-mingw32/lib/" in path and name in ("libpthread.a", "libwinpthread.a"):
            parts.add("winpthreads")
        elif "-w64-mingw32/lib/" in path:
            parts.add("mingw-w64")
            if name == "libmingwex.a" and GDTOA_MEMBERS.fullmatch(re.sub(r"^lib\d*_libmingwex_a-", "", member)):
                parts.add("gdtoa")
        else:
            unknown.add(f"{path}({member})" if member else path)
    return parts, unknown


def notice_text(parts_by_dll):
    out = ["Third-party code in the YVK plug-in collection",
           "",
           "The DLLs are built with GCC and the MinGW-w64 runtime, linked statically. Besides the",
           "collection's own code they contain the following parts of the compiler's and the runtime's",
           "libraries; each is listed with the DLLs that contain it and its licence terms.",
           ""]
    for key, file in NOTICES:
        dlls = [dll for dll in PLUGINS if key in parts_by_dll[dll]]
        if not dlls:
            continue
        with open(os.path.join(HERE, "notices", file), encoding="utf-8") as f:
            lines = f.read().rstrip("\n").split("\n")
        dll_list = "every DLL" if len(dlls) == len(PLUGINS) else ", ".join(d + ".dll" for d in dlls)
        out += ["=" * 78, lines[0], "In: " + dll_list, "=" * 78] + lines[1:] + [""]
    return "\n".join(out)


def install_text(version):
    with open(os.path.join(HERE, "INSTALL.txt"), encoding="utf-8") as f:
        return f.read().replace("@VERSION@", version)


def package(dist, maps, out, version_file):
    problems = []
    try:
        version = read_version(version_file)
    except Refusal as e:
        problems.append(str(e))
        version = None
    missing = [p + ".dll" for p in PLUGINS if not os.path.isfile(os.path.join(dist, p + ".dll"))]
    if missing:
        problems.append(f"{dist} lacks {len(missing)} of the eleven DLLs: " + ", ".join(missing))
    no_map = [p + ".map" for p in PLUGINS
              if p + ".dll" not in missing and not os.path.isfile(os.path.join(maps, p + ".map"))]
    if no_map:
        problems.append(f"{maps} lacks the link maps " + ", ".join(no_map) + " (build with tools/build.sh)")
    reference = os.path.join(ROOT, "docs", "reference.md")
    if not os.path.isfile(reference):
        problems.append(f"no {reference}")
    examples_dir = os.path.join(ROOT, "examples")
    examples = sorted(n for n in os.listdir(examples_dir) if os.path.isfile(os.path.join(examples_dir, n))) \
        if os.path.isdir(examples_dir) else []
    if not any(n.endswith(".bas") for n in examples):
        problems.append(f"no example scripts in {examples_dir}")
    for n in examples:
        if n.endswith(".bas") and n[:-4] + ".out" not in examples:
            problems.append(f"examples/{n} has no {n[:-4]}.out")
    parts_by_dll = {}
    for p in PLUGINS:
        path = os.path.join(maps, p + ".map")
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                parts, unknown = linked_parts(f.read())
            parts_by_dll[p] = parts
            for u in sorted(unknown):
                problems.append(f"{p}.dll contains {u}, which no notice in tools/package/notices covers")
    if problems:
        raise Refusal("\n".join(problems))

    dll_bytes = []
    for p in PLUGINS:
        with open(os.path.join(dist, p + ".dll"), "rb") as f:
            dll_bytes.append(f.read())
    # INSTALL.txt and the zip's name give VERSION as every DLL's version: a DLL built before VERSION
    # last changed would contradict them.
    for p, data in zip(PLUGINS, dll_bytes):
        carried = pe.file_version(data)
        if carried is None:
            problems.append(f"{p}.dll carries no version resource (build with tools/build.sh)")
        elif carried != tuple(int(n) for n in version.split(".")) + (0,):
            problems.append(f"{p}.dll carries version %d.%d.%d, not the {version} of the version file "
                            "(build again with tools/build.sh)" % carried[:3])
    if problems:
        raise Refusal("\n".join(problems))
    files = [(p + ".dll", data) for p, data in sorted(zip(PLUGINS, dll_bytes))]
    files.append(("INSTALL.txt", install_text(version).encode("utf-8")))
    files.append(("NOTICE.txt", notice_text(parts_by_dll).encode("utf-8")))
    with open(reference, "rb") as f:
        files.append(("reference.md", f.read()))
    for n in examples:
        with open(os.path.join(examples_dir, n), "rb") as f:
            files.append(("examples/" + n, f.read()))
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in files)
    files.append(("SHA256SUMS", sums.encode("ascii")))

    out = out or os.path.join(dist, f"YVK-plugins-{version}.zip")
    folder = f"YVK-plugins-{version}/"
    out_dir = os.path.dirname(os.path.abspath(out))
    os.makedirs(out_dir, exist_ok=True)
    fd, part = tempfile.mkstemp(prefix=".YVK-plugins-", suffix=".part", dir=out_dir)
    try:
        with os.fdopen(fd, "wb") as raw, zipfile.ZipFile(raw, "w") as z:
            for name, data in files:
                info = zipfile.ZipInfo(folder + name, ZIP_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.create_system = 3
                info.external_attr = ZIP_MODE
                z.writestr(info, data, compresslevel=9)
        os.chmod(part, 0o644)
        os.replace(part, out)
    except BaseException:
        os.unlink(part)
        raise
    return out


def main():
    parser = argparse.ArgumentParser(prog="tools/package.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"), help="folder of the built DLLs")
    parser.add_argument("--maps", default=os.path.join(ROOT, "build", "win", "maps"),
                        help="folder of the DLLs' link maps")
    parser.add_argument("--out", help="the zip to write (default: DIST/YVK-plugins-<version>.zip)")
    parser.add_argument("--version-file", default=os.path.join(ROOT, "VERSION"))
    args = parser.parse_args()
    try:
        out = package(args.dist, args.maps, args.out, args.version_file)
    except Refusal as e:
        print("package: no zip written:", file=sys.stderr)
        for line in str(e).split("\n"):
            print("  " + line, file=sys.stderr)
        return 1
    except OSError as e:
        print(f"package: no zip written: {e}", file=sys.stderr)
        return 1
    print(f"package: {os.path.relpath(out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
