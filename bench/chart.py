#!/usr/bin/python3
"""Draws the benchmark table as a chart: per operation our time and the best peer's, as multiples of
our copy of the same 64 MiB, with the operation's goal marked.

    chart.py OURS.jsonl[,...] PEERS.json[,...] OUT.png [OUT.png ...]

The same inputs as bench/table.py, read through it. The thick bar is ours on fresh pictures, the thin
dark bar inside it ours on reused pixel memory, each green where it meets the goal and red where it
does not; the grey bar is the best peer of the operation's job (the sum for AutoLevelYVK) and the black
tick the goal. Needs matplotlib (Debian's python3-matplotlib).
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.lines import Line2D  # noqa: E402
from matplotlib.patches import Patch  # noqa: E402

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table  # noqa: E402

# Fill of our bars (fresh, reused) by verdict, and of the peer's.
COLOURS = {True: ("#2e9e44", "#0f4a1c"), False: ("#d23c32", "#6e1510"), None: ("#6f8fb8", "#2b4466")}
PEER = "#b4b4b4"


def operations(rows):
    """One entry per operation, in table order: label, ours fresh and reused, the peer and the goal,
    each as a multiple of the copy (None where not measured), and whether each of ours meets it."""
    by_op, order = {}, []
    for r in rows:
        if r["operation"] in ("copy", "newPicture") or not r["copy_ms"]:
            continue
        copy = r["copy_ms"]
        e = by_op.get(r["operation"])
        if e is None:
            e = by_op[r["operation"]] = {"label": r["label"].replace(" (fresh)", ""), "fresh": None,
                                         "reused": None, "fresh_met": None, "reused_met": None,
                                         "peer": r["peer_ms"] / copy if r["peer_ms"] else None,
                                         "goal": r["target_ms"] / copy if r["target_ms"] else None}
            order.append(r["operation"])
        which = "fresh" if r["fresh"] else "reused"
        e[which] = r["ms"] / copy if r["ms"] is not None else None
        e[which + "_met"] = r["met"]
    return [by_op[k] for k in order]


def draw(rows, paths, title):
    ops = operations(rows)
    n = len(ops)
    fig, ax = plt.subplots(figsize=(11, 0.42 * n + 1.8))
    for i, e in enumerate(ops):
        y = n - 1 - i
        if e["peer"]:
            ax.barh(y - 0.22, e["peer"], height=0.3, color=PEER)
        if e["fresh"]:
            ax.barh(y + 0.12, e["fresh"], height=0.4, color=COLOURS[e["fresh_met"]][0])
        if e["reused"]:
            ax.barh(y + 0.12, e["reused"], height=0.12, color=COLOURS[e["reused_met"]][1])
        if e["goal"]:
            ax.plot([e["goal"], e["goal"]], [y - 0.42, y + 0.42], color="black", linewidth=2)
    ax.axvline(1.0, color="#444444", linewidth=0.8, linestyle=":")
    ax.set_xscale("log")
    ax.set_xlim(left=0.5)
    ax.set_yticks(range(n))
    ax.set_yticklabels([e["label"] for e in reversed(ops)], fontsize=8)
    ax.set_ylim(-0.6, n - 0.4)
    ax.set_xlabel("time / our memcpy of the same 64 MiB (log scale; dotted: the copy)")
    ax.grid(axis="x", which="both", color="#e4e4e4", linewidth=0.5)
    ax.set_axisbelow(True)
    verdicts = [True, False] + ([None] if any(e["fresh_met"] is None for e in ops) else [])
    names = {True: "goal met", False: "goal not met", None: "no goal"}
    handles = [Patch(color=COLOURS[v][0], label="ours on fresh pictures, " + names[v]) for v in verdicts]
    handles += [Patch(color=COLOURS[v][1], label="ours on reused memory (thin), " + names[v]) for v in verdicts]
    handles += [Patch(color=PEER, label="best peer"), Line2D([], [], color="black", linewidth=2, label="goal")]
    ax.legend(handles=handles, loc="lower right", fontsize=7, framealpha=0.9)
    ax.set_title(title, fontsize=9)
    fig.tight_layout()
    for path in paths:
        fig.savefig(path, dpi=110)
    plt.close(fig)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    rows = table.rows(argv[1].split(","), argv[2].split(","))
    draw(rows, argv[3:], "YVK picture operations against the best single-threaded peer\n" + table.machine())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
