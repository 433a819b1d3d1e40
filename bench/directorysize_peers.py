#!/usr/bin/python3
"""The directory-walk benchmark's tree, its native peers and its table.

    directorysize_peers.py generate TREE            makes the tree once (kept while its stamp matches)
    directorysize_peers.py peers TREE RUNS OUT.json times du and a Python os.scandir walk natively
    directorysize_peers.py table OURS.jsonl[,...] PEERS.json[,...]   prints the Markdown table

The tree: 10 folders of 10 folders, four levels deep (11 110 folders), 10 files in every inner
folder and 9 in every leaf (101 100 files), one file in twenty a dot file (hidden under Wine),
folder names long enough to have 8.3 short names. Sizes are set by truncation alone: the files are
sparse and cost no disk. Several OURS and PEERS files are rounds: every figure is the best of its
rounds.
"""
import json
import os
import random
import subprocess
import sys
import time

FAN_OUT, DEPTH = 10, 4
INNER_FILES, LEAF_FILES = 10, 9
STAMP = ".tree-complete"
STAMP_TEXT = "fan-out %d, depth %d, files %d/%d, seed 14\n" % (FAN_OUT, DEPTH, INNER_FILES, LEAF_FILES)
WORDS = ["component", "resources", "localisation", "generated", "documentation", "platform", "utilities",
         "third_party", "interface", "processing"]


def generate(tree):
    stamp = os.path.join(tree, STAMP)
    if os.path.exists(stamp) and open(stamp).read() == STAMP_TEXT:
        return
    if os.path.exists(tree):
        subprocess.run(["rm", "-rf", tree], check=True)
    rng = random.Random(14)

    def fill(folder, level):
        files = LEAF_FILES if level == DEPTH else INNER_FILES
        for i in range(files):
            name = (".hidden_%02d" if rng.random() < 0.05 else "source file %02d.dat") % i
            with open(os.path.join(folder, name), "wb") as f:
                f.truncate(int(rng.lognormvariate(8, 2.5)) % (1 << 31))
        if level == DEPTH:
            return
        for i in range(FAN_OUT):
            sub = os.path.join(folder, "%s_%02d" % (WORDS[i], level))
            os.mkdir(sub)
            fill(sub, level + 1)

    os.makedirs(tree)
    fill(tree, 0)
    with open(stamp, "w") as f:
        f.write(STAMP_TEXT)


def python_walk(tree):
    """What a Python user writes: os.scandir, no link followed, sizes from lstat."""
    files = folders = size = 0
    pending = [tree]
    while pending:
        with os.scandir(pending.pop()) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    folders += 1
                    pending.append(entry.path)
                else:
                    files += 1
                    size += entry.stat(follow_symlinks=False).st_size
    return files, folders, size


def best_of(runs, call):
    call()  # warm-up
    best = float("inf")
    for _ in range(runs):
        t0 = time.perf_counter()
        result = call()
        best = min(best, time.perf_counter() - t0)
    return best * 1000.0, result


def peers(tree, runs, out):
    du_ms, du_out = best_of(runs, lambda: subprocess.run(["du", "--apparent-size", "-s", "-b", tree], check=True,
                                                         capture_output=True, text=True).stdout)
    py_ms, (files, folders, size) = best_of(runs, lambda: python_walk(tree))
    with open(out, "w") as f:
        json.dump({"du": {"ms": du_ms, "bytes": int(du_out.split()[0])},
                   "python": {"ms": py_ms, "files": files, "folders": folders, "bytes": size}}, f)


def best_rows(paths, read):
    best = {}
    for path in paths:
        for key, row in read(path).items():
            if "ms" in row and (key not in best or row["ms"] < best[key]["ms"]):
                best[key] = row
            elif key not in best:
                best[key] = row
    return best


def read_ours(path):
    rows = {}
    with open(path) as f:
        for line in f:
            row = json.loads(line)
            rows[row["tool"] + ("_%d" % row["ticks"] if "ticks" in row else "")] = row
    return rows


def read_peers(path):
    with open(path) as f:
        return json.load(f)


def table(ours_paths, peers_paths):
    ours = best_rows(ours_paths.split(","), read_ours)
    peer = best_rows(peers_paths.split(","), read_peers)
    walk = ours.get("ours_0", {})
    if "ms" not in walk:
        sys.exit("bench: our walk has no figure: %s" % walk.get("error", "missing"))
    py = peer["python"]
    rounds = len(ours_paths.split(","))
    print("Walk of %d files in %d folders (%.1f GB, sparse), best of %d round(s):" % (
        walk["files"], walk["folders"], walk["bytes"] / 1e9, rounds))
    print()
    print("| Walk | ms | ours / this | goal | met |")
    print("|---|---:|---:|---|---|")

    def row(label, ms, goal=None, limit=None):
        ratio = walk["ms"] / ms if ms > 0 else float("inf")
        met = "" if limit is None else ("yes" if ratio <= limit else "no")
        print("| %s | %.1f | %.2f | %s | %s |" % (label, ms, ratio, goal or "", met))

    row("CalculateDirectorySizeYVK (Wine, stand-in host, ticks 0)", walk["ms"])
    if "ms" in ours.get("ours_1", {}):
        row("CalculateDirectorySizeYVK (Wine, ticks 1: a turn every 16 ms)", ours["ours_1"]["ms"])
    floor = ours.get("search_floor", {})
    if "ms" in floor:
        row("(floor: an empty folder's FindFirstFileA, FindNextFileA and FindClose under Wine, %.0f us, "
            "once per folder)" % floor["per_folder_us"], floor["ms"])
    if "ms" in ours.get("long_names", {}):
        row("(the same searches entering folders by long names instead of short names)", ours["long_names"]["ms"])
    wine_dir = ours.get("wine_dir", {})
    if "ms" in wine_dir:
        row("Wine `cmd /c dir /s /a` > NUL (cmd start-up %.0f ms taken out)" % wine_dir["startup_ms"],
            wine_dir["ms"], "faster", 1.0)
    row("Python `os.scandir` walk (native)", py["ms"], "faster", 1.0)
    row("`du --apparent-size -s -b` (native)", peer["du"]["ms"], "within 3 x", 3.0)
    if "us" in ours.get("round_trip", {}):
        print()
        print("One request to the Wine server and its answer (SetEvent) took %.1f us; a directory search makes "
              "five (open, descriptor, two directory reads, close)." % ours["round_trip"]["us"])
    print()
    agree = (py["files"], py["folders"], py["bytes"]) == (walk["files"], walk["folders"], walk["bytes"])
    print("Files, folders and bytes of ours and the Python walk %s (du adds the folders' own sizes: %d bytes)." % (
        "agree" if agree else "DIFFER: %d, %d, %d" % (py["files"], py["folders"], py["bytes"]), peer["du"]["bytes"]))
    return agree


def main(argv):
    if len(argv) == 3 and argv[1] == "generate":
        generate(argv[2])
    elif len(argv) == 5 and argv[1] == "peers":
        peers(argv[2], int(argv[3]), argv[4])
    elif len(argv) == 4 and argv[1] == "table":
        return 0 if table(argv[2], argv[3]) else 1
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
