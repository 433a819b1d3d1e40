#!/usr/bin/python3
"""Compares our benchmark figures with the peer libraries' nearest jobs.

    table.py OURS.jsonl[,...] PEERS.json[,...]   prints the comparison as a Markdown table
    table.py --jobs                              prints the peer jobs the table needs, comma-separated

OURS.jsonl holds one JSON object per line as picture_bench writes it; PEERS.json is the --json file
of bench/peers.py. Several files of each, comma-separated, are rounds of the same benchmark: every
figure is then the best of its rounds, ours and the peers' alike. Every figure is milliseconds,
single-threaded; "ours / copy" divides by our own memcpy of the same 64 MiB under Wine. A row whose
key ends in "_fresh" is the same operation timed on fresh host pictures; it has the goal of its
operation. bench/chart.py draws the same rows.
"""
import json
import sys

FRESH = "_fresh"

# Our operation -> the peer jobs whose best single-threaded times add up to its comparison figure.
NEAREST = {
    "newPicture": ["alloc_touch"],
    "copy": ["bw_copy"],
    "Rotate90YVK": ["rot90"],
    "Rotate270YVK": ["rot90"],
    "Rotate180YVK": ["rot180"],
    "HMirrorYVK": ["flip_h"],
    "VMirrorYVK": ["flip_v"],
    "InvertYVK": ["invert"],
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
    "PictureConvolutionYVK_box": ["sepfilter9_box"],
    "PictureConvolutionYVK_gauss": ["sepfilter9_gauss"],
    "PictureMatrix3DYVK": ["colour_matrix3x3"],
    "TintPictureYVK": ["colour_matrix3x3"],
    "PictureLut3DYVK": [],
    "PictureSepiaYVK": ["sepia"],
    "BlendPicturesYVK": ["blend"],
    "PictureMinMaxYVK": ["minmax_loc3"],
    "CountColorsYVK": ["histogram3"],
}

# The goal each operation is held to:
#   ("copy", f)               at most f times our copy;
#   ("peer", f)               at most f times the peer figure (f = 1: ahead of it);
#   ("entry", job, prefix, f) at most f times one named peer of a job, for operations that work in
#                             floating point like that peer while the fastest peer of the job works
#                             in fixed point;
#   None                      no goal (the reference rows).
# Every other operation with a peer leads it by 10 % or more.
LEAD = 0.90
FLOAT_MATRIX = ("entry", "colour_matrix3x3", "opencv: cv2.transform", LEAD)
GOALS = {
    "newPicture": None,
    "copy": None,
    "Rotate90YVK": ("copy", 1.5),
    "Rotate270YVK": ("copy", 1.5),
    "Rotate180YVK": ("copy", 1.2),
    "HMirrorYVK": ("copy", 1.2),
    "VMirrorYVK": ("copy", 1.2),
    "InvertYVK": ("copy", 1.2),
    "PictureLut3DYVK": ("copy", 10.0),
    "PictureMatrix3DYVK": FLOAT_MATRIX,
    "TintPictureYVK": FLOAT_MATRIX,
    "PictureConvolutionYVK": ("entry", "sepfilter9", "opencv: cv2.sepFilter2D", 1.0),
    "PictureConvolutionYVK_box": ("entry", "sepfilter9_box", "opencv: cv2.sepFilter2D", 1.0),
    "PictureConvolutionYVK_gauss": ("entry", "sepfilter9_gauss", "opencv: cv2.sepFilter2D", 1.0),
    "PictureSepiaYVK": ("peer", 1.0),
    "BlendPicturesYVK": ("peer", 1.0),
    "CountColorsYVK": ("peer", 1.0),
}
DEFAULT_GOAL = ("peer", LEAD)


def base_key(key):
    """The operation a row times: its key without the fresh suffix."""
    return key[:-len(FRESH)] if key.endswith(FRESH) else key


def jobs():
    seen = []
    for names in NEAREST.values():
        for n in names:
            if n not in seen:
                seen.append(n)
    return seen


def read_ours(paths):
    """The rows of the first round, each replaced by the fastest round's row of its key; a fresh row
    follows the row of its operation."""
    keys, best = [], {}
    for path in paths:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if not line.startswith("{"):
                    continue
                r = json.loads(line)
                key = r.get("op")
                if key not in best:
                    keys.append(key)
                    best[key] = r
                elif "ms" in r and ("ms" not in best[key] or r["ms"] < best[key]["ms"]):
                    best[key] = r
    order = [k for k in keys if not k.endswith(FRESH)]
    order = [k for b in order for k in (b, b + FRESH) if k in best]
    order += [k for k in keys if k not in order]  # fresh rows timed without their reused row
    return [best[k] for k in order]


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


def entry_figure(peers, job, prefix):
    """(ms, short name) of the first peer of job whose name starts with prefix."""
    for name, e in peers.get(job, {}).get("peers", {}).items():
        if name.startswith(prefix) and e.get("ms_1thread"):
            return e["ms_1thread"], name.split(": ", 1)[-1]
    return None, prefix


def goal_of(key, peer, copy, peers):
    """(target ms, text, strict) of the operation's goal, strict when the figure must stay below the
    target ("ahead of"); target None when its figure is not measured, text "" for no goal."""
    goal = GOALS.get(key, DEFAULT_GOAL if NEAREST.get(key) else None)
    if goal is None:
        return None, "", False
    kind, factor = goal[0], goal[-1]
    if kind == "copy":
        return (factor * copy if copy else None), "<= %g x copy" % factor, False
    strict = factor == 1.0
    lead = "ahead of" if strict else ">= %d %% ahead of" % round(100 * (1 - factor))
    if kind == "entry":
        target, name = entry_figure(peers, goal[1], goal[2])
        return (factor * target if target else None), "%s %s (%s)" % (lead, name, ms(target)), strict
    whom = "the sum" if len(NEAREST.get(key, [])) > 1 else "the peer"
    return (factor * peer if peer else None), "%s %s" % (lead, whom), strict


def ms(v):
    return "-" if v is None else ("%.2f" % v if abs(v) < 10 else "%.1f" % v)


def rows(ours_paths, peers_paths):
    """Every row of the table as a dict: key, operation, fresh, label, ms (None when not measured),
    status (the text shown), host_ms, peer_ms, peer_by, copy_ms, goal, target_ms, met (None: no goal
    or a figure not measured)."""
    ours = read_ours(ours_paths)
    peers = read_peers(peers_paths)
    copy = next((r.get("ms") for r in ours if r.get("op") == "copy"), None)
    out = []
    for r in ours:
        key = r.get("op")
        operation = base_key(key)
        peer, by = peer_figure(peers, NEAREST.get(operation, []))
        target, goal, strict = goal_of(operation, peer, copy, peers)
        v = r.get("ms")
        status = ms(v) if v is not None else (
            "missing" if "missing" in r else "error: %s" % r.get("error", "?"))
        met = None
        if goal and v is not None and target is not None:
            met = v < target if strict else v <= target
        out.append({"key": key, "operation": operation, "fresh": key != operation, "label": r.get("label", key),
                    "ms": v, "status": status, "host_ms": r.get("host_ms"), "peer_ms": peer, "peer_by": by,
                    "copy_ms": copy, "goal": goal, "target_ms": target, "met": met})
    return out


def table(ours_paths, peers_paths):
    out = ["| operation | ours ms | host ms taken out | nearest peer job (best library) | peer ms | ours / peer "
           "| ours / copy | goal | met |",
           "|---|---|---|---|---|---|---|---|---|"]
    for r in rows(ours_paths, peers_paths):
        v, copy, peer = r["ms"], r["copy_ms"], r["peer_ms"]
        ratio = "%.2f" % (v / peer) if v is not None and peer else "-"
        per_copy = "%.2f" % (v / copy) if v is not None and copy else "-"
        host = ms(r["host_ms"]) if r["host_ms"] else ""
        if not r["goal"]:
            met = ""
        elif r["met"] is None:
            met = "not measured" if v is not None else "not met"
        else:
            met = "met" if r["met"] else "not met"
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                   % (r["label"], r["status"], host, r["peer_by"], ms(peer), ratio, per_copy, r["goal"], met))
    return "\n".join(out)


def machine():
    """The processor as /proc/cpuinfo names it, its logical cores, AVX2 and AVX-512, and whether it
    is a virtual machine."""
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
    return "%s (family %s, model %s), %d logical cores, AVX2 %s, AVX-512 %s, %s" % (
        fields.get("model name", "?"), fields.get("cpu family", "?"), fields.get("model", "?"), cores,
        "yes" if "avx2" in flags else "no", "yes" if "avx512f" in flags else "no",
        "virtual machine" if "hypervisor" in flags else "not virtual")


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
    print("ours in-process under Wine, less the stand-in host's newPicture + Release of every picture made,")
    print("on reused pixel memory and, in the rows marked (fresh), on fresh pictures for every call;")
    print("peers native (bench/peers.py, outputs preallocated where the library allows).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
