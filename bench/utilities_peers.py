#!/usr/bin/python3
"""The native peers of the string, stream and style benchmark, and its table.

    utilities_peers.py peers RUNS OUT.json                          times the peers natively
    utilities_peers.py table OURS.jsonl[,...] PEERS.json[,...] [OUT.png]
                                                                    prints the Markdown table

The peers are what a user would reach for in Python on the same sizes as ours: a copy of the
64 MiB (bytearray slice assignment, a memcpy), zlib.crc32 and numpy's XOR of the same bytes,
io.BytesIO with struct for 1 000 000 32-bit values written and read back, and the two style
strings of 50 000 runs decoded plainly with struct.unpack_from into one small record per run.
Several OURS and PEERS files are rounds: every figure is the best of its rounds. With OUT.png the
table is also drawn as a chart (matplotlib): per row, ours and the peer as a ratio to the row's
reference, goal marked.
"""
import io
import json
import os
import platform
import struct
import subprocess
import sys
import time
import zlib

# The timing and the best-of-rounds merge are the directory-walk table's, beside this file.
from directorysize_peers import best_of, best_rows

BIG_BYTES = 64 << 20
LONGS = 1000000
STYLE_RUNS = 50000
WIN_FONT_NAME = b"Lucida Sans Uni"


def best_ms(runs, call):
    """The best time of runs calls after a warm-up, in milliseconds."""
    return best_of(runs, call)[0]


def test_bytes(n):
    # Not the bytes of ours (whose generator is sequential and slow in Python), but of the same kind.
    import random
    return random.Random(14).randbytes(n)


# ---- the style strings, laid out as utilities_bench.cpp lays them ----
def mac_styles():
    text = bytes((ord("a") + i % 26) for i in range(STYLE_RUNS * 20))
    out = bytearray(struct.pack(">H", STYLE_RUNS))
    for j in range(STYLE_RUNS):
        out += struct.pack(">iHHHBBHHHH", 20 * j, 12 + j % 5, 10, 1 + j % 7, j % 128, 0, 9 + j % 20,
                           (j * 257) & 0xFFFF, (j * 131) & 0xFFFF, (j * 17) & 0xFFFF)
    return text, bytes(out)


def win_styles():
    text = bytes((ord("a") + i % 26) for i in range(STYLE_RUNS))
    out = bytearray()
    for k in range(STYLE_RUNS):
        out += bytes([0x18 | (k & 7), len(WIN_FONT_NAME)]) + WIN_FONT_NAME
        out += bytes([k & 0xFF, (k >> 3) & 0xFF, (k >> 6) & 0xFF, 8 + k % 30])
    return text, bytes(out)


class Style:
    __slots__ = ("bold", "italic", "underline", "outline", "shadow", "condense", "extend", "style", "offset",
                 "height", "font_id", "font_name", "size", "red", "green", "blue", "color", "text")


def decode_mac(text, styles):
    """The Mac decoder written plainly: one record per run, its text sliced out."""
    if len(styles) < 22:
        return None
    count = min(struct.unpack_from(">H", styles, 0)[0], (len(styles) - 2) // 20)
    record = struct.Struct(">iHHHBBHHHH")
    runs = []
    for j in range(count):
        first, height, _ascent, font, face, _filler, size, red, green, blue = record.unpack_from(styles, 2 + 20 * j)
        end = len(text) if j + 1 == count else struct.unpack_from(">i", styles, 2 + 20 * (j + 1))[0]
        s = Style()
        s.style = face
        s.bold, s.italic, s.underline = face & 1, (face >> 1) & 1, (face >> 2) & 1
        s.outline, s.shadow, s.condense, s.extend = (face >> 3) & 1, (face >> 4) & 1, (face >> 5) & 1, (face >> 6) & 1
        s.offset, s.height, s.font_id, s.font_name, s.size = first, height, font, None, size
        s.red, s.green, s.blue = red, green, blue
        s.color = ((red >> 8) << 16) | (green & 0xFF00) | (blue >> 8)
        s.text = text[max(0, first):max(0, end)] if text else None
        runs.append(s)
    return runs


def decode_win(text, styles):
    """The Windows decoder written plainly: one record per text byte."""
    runs = []
    position, n = 0, len(styles)
    red = green = blue = 0
    k = 0
    while position < n:
        flags = styles[position]
        position += 1
        name = None
        if flags & 8:
            length = styles[position]
            name = styles[position + 1:position + 1 + length].decode("mac_roman") or None
            position += 1 + length
        has_color = bool(flags & 16)
        if has_color:
            red, blue, green = styles[position] * 257, styles[position + 1] * 257, styles[position + 2] * 257
            position += 3
        size = styles[position]
        position += 1
        s = Style()
        s.style = flags & 7
        s.bold, s.italic, s.underline = flags & 1, (flags >> 1) & 1, (flags >> 2) & 1
        s.size, s.font_name, s.red, s.green, s.blue, s.color = size, name, red, green, blue, 0
        s.text = text[k:k + 1] if k < len(text) else None
        runs.append(s)
        k += 1
    return runs


def bytesio_rows(runs):
    """1 000 000 32-bit values through io.BytesIO: the Struct idiom and the struct.pack idiom; the
    faster of the two for each direction."""
    state = {}
    be = struct.Struct(">i")

    def write_struct():
        f = io.BytesIO()
        write, pack = f.write, be.pack
        for i in range(LONGS):
            write(pack(i))
        state["f"] = f

    def write_pack():
        f = io.BytesIO()
        for i in range(LONGS):
            f.write(struct.pack(">i", i))
        state["f"] = f

    def read_struct():
        f = state["f"]
        f.seek(0)
        read, unpack = f.read, be.unpack
        for _ in range(LONGS):
            value = unpack(read(4))[0]
        assert value == LONGS - 1

    def read_unpack():
        f = state["f"]
        f.seek(0)
        for _ in range(LONGS):
            value = struct.unpack(">i", f.read(4))[0]
        assert value == LONGS - 1

    write_ms = min(best_ms(runs, write_struct), best_ms(runs, write_pack))
    read_ms = min(best_ms(runs, read_struct), best_ms(runs, read_unpack))
    return write_ms, read_ms


def peers(runs, out):
    import numpy as np
    rows = {}
    data = test_bytes(BIG_BYTES)
    target = bytearray(BIG_BYTES)
    rows["py_copy"] = best_ms(runs, lambda: target.__setitem__(slice(None), data))
    rows["crc32"] = best_ms(runs, lambda: zlib.crc32(data))
    u8 = np.frombuffer(data, dtype=np.uint8)
    u32 = np.frombuffer(data, dtype=np.uint32)
    rows["numpy_xor"] = best_ms(runs, lambda: np.bitwise_xor(u8, np.uint8(0x5A)))
    rows["numpy_xor_words"] = best_ms(runs, lambda: np.bitwise_xor(u32, np.uint32(0x5A5A5A5A)))
    rows["bytesio_write_long"], rows["bytesio_read_long"] = bytesio_rows(runs)
    text, styles = mac_styles()
    assert len(decode_mac(text, styles)) == STYLE_RUNS
    rows["py_mac_style"] = best_ms(runs, lambda: decode_mac(text, styles))
    text, styles = win_styles()
    assert len(decode_win(text, styles)) == STYLE_RUNS
    rows["py_win_style"] = best_ms(runs, lambda: decode_win(text, styles))
    with open(out, "w") as f:
        json.dump({key: {"ms": ms} for key, ms in rows.items()}, f)


# ---- the table ----
def read_ours(path):
    rows = {}
    with open(path) as f:
        for line in f:
            row = json.loads(line)
            rows[row["row"]] = row
    return rows


def read_peers(path):
    with open(path) as f:
        return json.load(f)


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        wine = subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        wine = "wine"
    return "%s, %d cores; ours 32-bit under %s on the stand-in host, peers native Python %s" % (
        model, os.cpu_count() or 0, wine or "wine", platform.python_version())


def table(ours_paths, peers_paths, chart=None):
    ours = best_rows(ours_paths.split(","), read_ours)
    peer = best_rows(peers_paths.split(","), read_peers)
    rounds = len(ours_paths.split(","))

    def ms(rows, key):
        return rows.get(key, {}).get("ms")

    errors = [row.get("error") for row in ours.values() if "error" in row]
    for error in errors:
        print("bench: ours reported an error: %s" % error, file=sys.stderr)

    # label, ours ms, peer label, peer ms, limit of ours / peer (None: shown only), goal text
    lines = []

    def add(label, ours_ms, peer_label, peer_ms, limit=None, goal=""):
        if ours_ms is None or peer_ms is None:
            lines.append((label, ours_ms, peer_label, peer_ms, None, "missing"))
            return
        lines.append((label, ours_ms, peer_label, peer_ms, limit, goal))

    copy = ms(ours, "copy")
    add("GetHash32YVK, 64 MiB", ms(ours, "hash"), "memcpy of the 64 MiB (same process)", copy, 2.0, "within 2 x copy")
    add("GetHash32YVK, 64 MiB", ms(ours, "hash"), "zlib.crc32 (native)", ms(peer, "crc32"))
    host_ms = ours.get("xor", {}).get("host_ms")
    xor_label = "BitwiseXORStringBytesYVK, 64 MiB"
    if host_ms is not None:
        xor_label += " (host's string creation, %.1f ms, taken out)" % host_ms
    add(xor_label, ms(ours, "xor"), "memcpy of the 64 MiB (same process)", copy, 2.0, "within 2 x copy")
    numpy_ms = min(x for x in (ms(peer, "numpy_xor"), ms(peer, "numpy_xor_words"), float("inf")) if x is not None)
    add(xor_label, ms(ours, "xor"), "numpy bitwise_xor, bytes or words (native)",
        numpy_ms if numpy_ms != float("inf") else None)
    add("LargeBinaryStreamYVK.WriteBlock, 256 x 1 MiB", ms(ours, "stream_write_block"), "WriteFile, same calls",
        ms(ours, "direct_write_block"), 1.1, "within 1.1 x")
    add("LargeBinaryStreamYVK.ReadBlock, 256 x 1 MiB", ms(ours, "stream_read_block"),
        "newMemoryBlock + ReadFile into it, same calls", ms(ours, "direct_read_block"), 1.1, "within 1.1 x")
    add("LargeBinaryStreamYVK.ReadBlock, 256 x 1 MiB", ms(ours, "stream_read_block"),
        "ReadFile into one reused buffer", ms(ours, "direct_read_buffer"))
    add("LargeBinaryStreamYVK.WriteLong x 1 000 000", ms(ours, "stream_write_long"), "WriteFile of 4 bytes, same calls",
        ms(ours, "direct_write_long"), 1.1, "within 1.1 x")
    add("LargeBinaryStreamYVK.ReadLong x 1 000 000", ms(ours, "stream_read_long"), "ReadFile of 4 bytes, same calls",
        ms(ours, "direct_read_long"), 1.1, "within 1.1 x")

    def total(rows, a, b):
        x, y = ms(rows, a), ms(rows, b)
        return None if x is None or y is None else x + y

    bytesio = total(peer, "bytesio_write_long", "bytesio_read_long")
    add("RamStreamYVK: WriteLong x 1 000 000, then ReadLong (size given)",
        total(ours, "ram_write_long_sized", "ram_read_long_sized"), "io.BytesIO + struct (native)", bytesio, 1.0,
        "ahead")
    add("RamStreamYVK: the same with no size guess (grows 32 KiB at a time)",
        total(ours, "ram_write_long", "ram_read_long"), "io.BytesIO + struct (native)", bytesio, 1.0, "ahead")
    add("DecompileMacStyleDataYVK, 50 000 runs, 1 MiB", ms(ours, "mac_style"), "the same decode in Python (native)",
        ms(peer, "py_mac_style"), 1.0, "ahead")
    add("DecompileWinStyleDataYVK, 50 000 records, 1 MiB", ms(ours, "win_style"),
        "the same decode in Python (native)", ms(peer, "py_win_style"), 1.0, "ahead")

    print("System and stream plug-ins, best of %d round(s); %s." % (rounds, machine()))
    print()
    print("| Operation | ours ms | beside | its ms | ours / it | goal | met |")
    print("|---|---:|---|---:|---:|---|---|")
    all_met = True
    for label, ours_ms, peer_label, peer_ms, limit, goal in lines:
        if goal == "missing":
            print("| %s | %s | %s | %s | | | no figure |" % (
                label, "-" if ours_ms is None else "%.1f" % ours_ms, peer_label,
                "-" if peer_ms is None else "%.1f" % peer_ms))
            all_met = False
            continue
        ratio = ours_ms / peer_ms if peer_ms > 0 else float("inf")
        if limit is None:
            met = ""
        else:
            ok = ratio <= limit if limit != 1.0 else ratio < 1.0
            met = "yes" if ok else "no"
            all_met = all_met and ok
        print("| %s | %.1f | %s | %.1f | %.2f | %s | %s |" % (label, ours_ms, peer_label, peer_ms, ratio, goal, met))
    print()
    floor = ms(ours, "global_lock_floor")
    if floor is not None:
        print("Every RAM stream access locks and unlocks its movable block: 1 000 000 GlobalLock + GlobalUnlock "
              "pairs alone take %.1f ms under Wine. Split: ours %s ms writing and %s ms reading with the size "
              "given (%s and %s without), io.BytesIO %s and %s." % (
                  floor, fmt(ms(ours, "ram_write_long_sized")), fmt(ms(ours, "ram_read_long_sized")),
                  fmt(ms(ours, "ram_write_long")), fmt(ms(ours, "ram_read_long")),
                  fmt(ms(peer, "bytesio_write_long")), fmt(ms(peer, "bytesio_read_long"))))
    if chart:
        draw(lines, chart)
        print()
        print("![The system and stream rows as ratios](%s)" % os.path.basename(chart))
    return not errors


def fmt(value):
    return "-" if value is None else "%.1f" % value


def draw(lines, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    rows = [line for line in lines if line[5] not in ("missing",) and line[4] is not None]
    labels = ["%s\nbeside %s" % (r[0], r[2]) for r in rows]
    ratios = [r[1] / r[3] for r in rows]
    goals = [r[4] for r in rows]
    fig, ax = plt.subplots(figsize=(10, 0.75 * len(rows) + 1.2))
    y = list(range(len(rows)))[::-1]
    ax.barh(y, [1.0] * len(rows), height=0.35, color="#bbbbbb", label="what it is beside (= 1)")
    ax.barh([v - 0.35 for v in y], ratios, height=0.35,
            color=["#2a7" if ratio <= goal and (goal != 1.0 or ratio < 1.0) else "#c33" for ratio, goal in
                   zip(ratios, goals)], label="ours")
    for v, goal in zip(y, goals):
        ax.plot([goal, goal], [v - 0.6, v + 0.25], color="black", linewidth=1.5)
    ax.plot([], [], color="black", label="goal")
    ax.set_yticks([v - 0.17 for v in y])
    ax.set_yticklabels(labels, fontsize=7)
    ax.set_xlabel("time as a ratio to what the row is beside (lower is faster)")
    ax.legend(loc="lower right", fontsize=8)
    ax.set_title("System and stream plug-ins")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main(argv):
    if len(argv) == 4 and argv[1] == "peers":
        peers(int(argv[2]), argv[3])
    elif len(argv) in (4, 5) and argv[1] == "table":
        return 0 if table(argv[2], argv[3], argv[4] if len(argv) == 5 else None) else 1
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
