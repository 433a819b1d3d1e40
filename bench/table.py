#!/usr/bin/python3
"""Compares our benchmark figures with the peer libraries' nearest jobs.

    table.py OURS.jsonl[,...] PEERS.json[,...]   prints the comparison as a Markdown table
    table.py --jobs                              prints the peer jobs the table needs, comma-separated

OURS.jsonl holds one JSON object per line as picture_bench writes it; PEERS.json is the --json file
of peers.py. Several files of each, comma-separated, are rounds of the same benchmark: every figure
is then the best of its rounds, ours and the peers' alike. Every figure is milliseconds,
single-threaded; "ours / copy" divides by our own memcpy of the same 64 MiB under Wine.
"""
import json
import sys

# Our operation -> the peer jobs whose best single-threaded times add up to its comparison figure.
NEAREST = {
    "newPicture": ["alloc_touch"],
    "copy": ["bw_copy"],
    "Rotate90YVK": ["rot90"],
    "Rotate270YVK": ["rot90"],
    "Rotate180YVK": ["rot180"],
    "HMirrorYVK": ["flip_h"],
    "VMirrorYVK": ["flip_h"],
    "InvertYVK": ["flip_h"],
    "RotateYVK_30": ["rotate30"],
    "ScaleYVK_box": ["shrink_box_4x"],
    "ScaleYVK_cubic": ["enlarge_cubic"],
    "ChangeContrastYVK": ["linear_map"],
    "ChangeCustomYVK": ["linear_map"],
    "ChangeBrightnessLinearYVK": ["linear_map"],
    "ChangeBrightnessAbsoluteYVK": ["linear_map"],
    "AutoLevelYVK": ["histogram3", "linear_map"],
    "PictureMatrixYVK": ["filter5x5"],
    "PictureConvolutionYVK": ["sepfilter9"],
    "PictureConvolutionYVK_double": ["sepfilter9"],
    "PictureMatrix3DYVK": ["colour_matrix3x3"],
    "TintPictureYVK": ["colour_matrix3x3"],
    "PictureLut3DYVK": [],
    "PictureSepiaYVK": ["sepia"],
    "BlendPicturesYVK": ["blend"],
    "PictureMinMaxYVK": ["minmax_loc3"],
    "CountColorsYVK": ["histogram3"],
}

# The goal each operation is held to: ("copy", factor) for a multiple of our copy, "peer" for being
# ahead of the comparison figure, ("entry", job, peer name prefix) for being ahead of one named peer
# of a job (where the best peer of the job works in fixed point and our operation, like the named
# peer, in floating point), None for rows without a goal (the reference rows, and the convolution with
# double taps, shown for comparison beside the binomial taps the goal is set for).
FLOAT_MATRIX = ("entry", "colour_matrix3x3", "opencv: cv2.transform")
GOALS = {
    "PictureMatrix3DYVK": FLOAT_MATRIX,
    "TintPictureYVK": FLOAT_MATRIX,
    "PictureConvolutionYVK": ("entry", "sepfilter9", "opencv: cv2.sepFilter2D"),
    "PictureConvolutionYVK_double": None,
    "Rotate90YVK": ("copy", 2.0),
    "Rotate270YVK": ("copy", 2.0),
    "Rotate180YVK": ("copy", 1.5),
    "HMirrorYVK": ("copy", 1.5),
    "VMirrorYVK": ("copy", 1.5),
    "InvertYVK": ("copy", 1.5),
    "PictureLut3DYVK": ("copy", 10.0),
    "newPicture": None,
    "copy": None,
}


def jobs():
    seen = []
    for names in NEAREST.values():
        for n in names:
            if n not in seen:
                seen.append(n)
    return seen


def read_ours(paths):
    """The rows of the first round, each replaced by the fastest round's row of its operation."""
    rows, best = [], {}
    for path in paths:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if not line.startswith("{"):
                    continue
                r = json.loads(line)
                key = r.get("op")
                if key not in best:
                    rows.append(key)
                    best[key] = r
                elif "ms" in r and ("ms" not in best[key] or r["ms"] < best[key]["ms"]):
                    best[key] = r
    return [best[key] for key in rows]


def read_peers(paths):
    """The peers' jobs, each peer's time and each job's best the fastest of the rounds."""
    merged = {}
    for path in paths:
        with open(path) as f:
            ops = json.load(f).get("ops", {})
        for job, e in ops.items():
            m = merged.setdefault(job, {"peers": {}, "best_1thread": None})
            for name, p in e.get("peers", {}).items():
                t = p.get("ms_1thread")
                old = m["peers"].get(name, {}).get("ms_1thread")
                if t and (not old or t < old):
                    m["peers"][name] = {"ms_1thread": t}
                elif name not in m["peers"]:
                    m["peers"][name] = {"ms_1thread": old}
            b = e.get("best_1thread")
            if b and (not m["best_1thread"] or b["ms"] < m["best_1thread"]["ms"]):
                m["best_1thread"] = b
    return merged


def peer_figure(peers, names):
    """(ms, text naming the peers) for the sum of the named jobs' best single-threaded times."""
    if not names:
        return None, "(no peer)"
    total, parts = 0.0, []
    for n in names:
        best = peers.get(n, {}).get("best_1thread")
        if not best:
            return None, "%s: not measured" % n
        total += best["ms"]
        parts.append("%s (%s)" % (n, best["by"].split(":")[0]))
    return total, " + ".join(parts)


def ms(v):
    return "-" if v is None else ("%.2f" % v if abs(v) < 10 else "%.1f" % v)


def entry_figure(peers, job, prefix):
    """(ms, short name) of the first peer of job whose name starts with prefix."""
    for name, e in peers.get(job, {}).get("peers", {}).items():
        if name.startswith(prefix) and e.get("ms_1thread"):
            return e["ms_1thread"], name.split(": ", 1)[-1]
    return None, prefix


def goal_text(key, ours, peer, copy, peers):
    goal = GOALS.get(key, "peer")
    if goal is None or ours is None:
        return ""
    if goal[0] == "entry":
        target, name = entry_figure(peers, goal[1], goal[2])
        if target is None:
            return ""
        text = "ahead of %s (%s)" % (name, ms(target))
    elif goal == "peer":
        if peer is None:
            return ""
        target, text = peer, "ahead of the peer" if len(NEAREST.get(key, [])) < 2 else "ahead of the sum"
    else:
        if copy is None:
            return ""
        target, text = goal[1] * copy, "<= %g x copy" % goal[1]
    return "%s: %s" % (text, "met" if ours <= target else "not met")


def table(ours_paths, peers_paths):
    ours = read_ours(ours_paths)
    peers = read_peers(peers_paths)
    copy = next((r.get("ms") for r in ours if r.get("op") == "copy"), None)
    out = ["| operation | ours ms | host ms taken out | nearest peer job (best library) | peer ms | ours / peer "
           "| ours / copy | goal |",
           "|---|---|---|---|---|---|---|---|"]
    for r in ours:
        key = r.get("op")
        label = r.get("label", key)
        peer, by = peer_figure(peers, NEAREST.get(key, []))
        if "ms" in r:
            v = r["ms"]
            ours_text = ms(v)
            host = ms(r["host_ms"]) if r.get("host_ms") else ""
            ratio = "%.2f" % (v / peer) if peer else "-"
            per_copy = "%.2f" % (v / copy) if copy and key != "copy" else ("1.00" if key == "copy" else "-")
        else:
            v = None
            ours_text = "missing" if "missing" in r else "error: %s" % r.get("error", "?")
            host = ratio = per_copy = "-"
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s |"
                   % (label, ours_text, host, by, ms(peer), ratio, per_copy, goal_text(key, v, peer, copy, peers)))
    return "\n".join(out)


def machine():
    """The processor as /proc/cpuinfo names it: model, family and model number, logical cores, AVX2."""
    fields, cores = {}, 0
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                key = key.strip()
                if key == "processor":
                    cores += 1
                elif key not in fields:
                    fields[key] = value.strip()
    except OSError:
        pass
    flags = fields.get("flags", "").split()
    return "%s (family %s, model %s), %d logical cores, AVX2 %s%s" % (
        fields.get("model name", "?"), fields.get("cpu family", "?"), fields.get("model", "?"), cores,
        "yes" if "avx2" in flags else "no", ", virtual machine" if "hypervisor" in flags else "")


def main(argv):
    if len(argv) == 2 and argv[1] == "--jobs":
        print(",".join(jobs()))
        return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    print(table(argv[1].split(","), argv[2].split(",")))
    print()
    rounds = len(argv[1].split(","))
    print("Machine: " + machine() + ". Milliseconds, single thread, best of the runs after a warm-up" +
          (" and of %d rounds;" % rounds if rounds > 1 else ";"))
    print("ours in-process under Wine, less the stand-in host's newPicture + Release of every picture made;")
    print("peers native (peers.py, outputs preallocated where the library allows).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
