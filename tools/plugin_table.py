#!/usr/bin/env python3
"""Writes the README's table of the plug-ins: per DLL, what it adds (its classes, class extensions and
global methods, counted from the reference that yvk reference writes from what the DLL registers,
with a link to its section of docs/reference.md) and the system DLLs it imports (read from the DLL).

    tools/plugin_table.py [--check] [--reference FILE] [--dist DIR] [--readme FILE]

The table stands between the two marker lines below in README.md. --check writes nothing and exits
with 1, showing the difference, when the README's table is not the one the DLLs give.
"""
import argparse
import difflib
import os
import re
import sys

import pe

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN = "<!-- plug-in table: written by tools/plugin_table.py from the DLLs; the readme_table test checks it -->"
END = "<!-- end of plug-in table -->"

# The plug-ins in the reference's order, each with what it is for, in a few words.
PURPOSES = [
    ("YVKPicturePlugin", "Picture processing: turns, scaling, filters, colour work, conversions"),
    ("YVKResPlugin", "Display modes, mode switching and gamma fades"),
    ("YVKMainPlugin", "System utilities: strings and memory blocks, style data, sound, keys, time zone, "
                      "volumes, standard streams, delays"),
    ("YVKLargeStreamPlugin", "A binary file stream with 64-bit positions"),
    ("YVKRamStreamPlugin", "A binary stream in memory"),
    ("YVKDirectorySizePlugin", "Directory sizes, hidden and visible"),
    ("YVKIconPlugin", "File icons as pictures"),
    ("YVKLookupPlugin", "Host name lookup"),
    ("YVKRectPlugin", "Rectangles and points"),
    ("YVKFontPlugin", "Font files activated for the program"),
    ("YVKMenuPlugin", "The standard alert, and menus"),
]


def registered(reference_text):
    """{plug-in: (classes, extended host classes, number of global methods)} from the reference."""
    result, current, section = {}, None, None
    for line in reference_text.splitlines():
        if line.startswith("## "):
            current = line[3:].strip()
            result[current] = ([], [], 0)
            section = None
        elif current and line.startswith("### "):
            section = line[4:].strip()
            classes, extensions, globals_ = result[current]
            m = re.fullmatch(r"Class (\S+)(?: \(superclass .*\))?", section)
            if m:
                classes.append(m.group(1))
            elif section.startswith("Extension of "):
                extensions.append(section[len("Extension of "):])
        elif current and section == "Global methods" and line.startswith("| `"):
            classes, extensions, globals_ = result[current]
            result[current] = (classes, extensions, globals_ + 1)
    return result


def counted(n, word):
    return f"{n} {word}" + ("" if n == 1 else "es" if word.endswith("s") else "s")


def table(reference_text, dist):
    adds = registered(reference_text)
    rows = ["| Plug-in | What it adds | Imports from the system |", "|---|---|---|"]
    for name, purpose in PURPOSES:
        if name not in adds:
            raise SystemExit(f"plugin_table: the reference has no section {name}")
        classes, extensions, globals_ = adds[name]
        counts = [counted(len(classes), "class"), counted(len(extensions), "class extension"),
                  counted(globals_, "global method")]
        counts = [c for c in counts if not c.startswith("0 ")]
        detail = []
        if classes:
            detail.append(("class " if len(classes) == 1 else "classes ") + ", ".join(f"`{c}`" for c in classes))
        if extensions:
            detail.append("extends " + ", ".join(f"`{e}`" for e in extensions))
        with open(os.path.join(dist, name + ".dll"), "rb") as f:
            imported = [re.sub(r"(?i)\.dll$", "", dll) for dll, _ in pe.imports(f.read())]
        rows.append(f"| `{name}.dll` | {purpose}. [{', '.join(counts)}](docs/reference.md#{name.lower()}): "
                    f"{'; '.join(detail)} | {', '.join(imported)} |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(prog="tools/plugin_table.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 when the table differs")
    parser.add_argument("--reference", default=os.path.join(ROOT, "docs", "reference.md"))
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--readme", default=os.path.join(ROOT, "README.md"))
    args = parser.parse_args()
    with open(args.reference, encoding="utf-8") as f:
        fresh = table(f.read(), args.dist)
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    if readme.count(BEGIN) != 1 or readme.count(END) != 1 or readme.index(BEGIN) > readme.index(END):
        print(f"plugin_table: {args.readme} needs the marker lines\n{BEGIN}\n{END}", file=sys.stderr)
        return 1
    start = readme.index(BEGIN) + len(BEGIN) + 1
    stop = readme.index(END)
    current = readme[start:stop].rstrip("\n")
    if args.check:
        if current == fresh:
            return 0
        sys.stdout.writelines(difflib.unified_diff((current + "\n").splitlines(True), (fresh + "\n").splitlines(True),
                                                   "README.md", "from the DLLs"))
        print("\nThe README's plug-in table differs from what the DLLs register and import: "
              "run tools/plugin_table.py and commit README.md")
        return 1
    with open(args.readme, "w", encoding="utf-8") as f:
        f.write(readme[:start] + fresh + "\n" + readme[stop:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
