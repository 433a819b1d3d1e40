#!/usr/bin/python3
"""Times the peer libraries' nearest jobs to our picture operations, natively and single-threaded.

    peers.py [--only job,job] [--reps N] [--json FILE] [--list] [--no-mt] [--no-cli]

Run it with Debian's interpreter (/usr/bin/python3). It needs python3-numpy; OpenCV (python3-opencv),
libyuv (libyuv0, through ctypes) and Pillow (python3-pil) are each skipped with a note when missing.

Every job works on the same 4096 x 4096 picture of random BGRA bytes (fixed seed) and, where the
library allows it, writes into an output allocated once beforehand, so the figures hold the work and
not the system's page faults on fresh memory (alloc_touch times those on their own). Each peer is
called once to warm up and have its result checked for the right shape, then timed: the best of
--reps calls. OpenCV runs on one thread (cv2.setNumThreads(1)), numpy's helpers too (the thread
variables are set before numpy loads); libyuv and Pillow are single-threaded. --no-mt and --no-cli
are accepted for older callers: this script times nothing multi-threaded and no command lines.

The JSON file (--json) holds
    {"machine": {...}, "reps": N, "notes": [...],
     "ops": {job: {"desc": text, "peers": {"lib: call": {"ms_1thread": ms} or {"error": text}},
                   "best_1thread": {"ms": ms, "by": "lib: call"}}}}
where best_1thread is the fastest peer doing the job itself; a peer listed only for comparison
(e.g. a box blur beside a general filter) carries "same_job": false and is left out of it.
"""
import os

# One thread for numpy's own helpers; must be set before numpy loads.
for _name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[_name] = "1"

import argparse  # noqa: E402
import ctypes  # noqa: E402
import ctypes.util  # noqa: E402
import json  # noqa: E402
import math  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402

SIDE = 4096
SMALL = 1000  # source side of the cubic enlargement
SEED = 20240611


# ---- the libraries, each optional ----
def load_cv2(notes):
    try:
        import cv2
    except ImportError:
        notes.append("python3-opencv missing: OpenCV peers skipped")
        return None
    cv2.setNumThreads(1)
    return cv2


def load_pillow(notes):
    try:
        from PIL import Image
    except ImportError:
        notes.append("python3-pil missing: Pillow peers skipped")
        return None
    return Image


class Yuv:
    """The libyuv calls timed here, through ctypes. Its "ARGB" is B, G, R, A in memory, our order."""

    SIGNATURES = {
        "ARGBCopy": "PiPiii",
        "ARGBRotate": "PiPiiii",
        "ARGBMirror": "PiPiii",
        "ARGBScale": "PiiiPiiii",
        "ARGBPolynomial": "PiPiPii",
        "ARGBColorTable": "PiPiiii",
        "ARGBColorMatrix": "PiPiPii",
        "ARGBSepia": "Piiiii",
        "ARGBInterpolate": "PiPiPiiii",
    }

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("yuv") or "libyuv.so.0")
        kinds = {"P": ctypes.c_void_p, "i": ctypes.c_int}
        for name, signature in self.SIGNATURES.items():
            f = getattr(self.lib, name)
            f.argtypes = [kinds[k] for k in signature]
            f.restype = ctypes.c_int

    def __getattr__(self, name):
        """yuv.ARGBCopy(...) calls the function and raises when it reports a failure."""
        f = getattr(self.lib, name)

        def call(*args):
            if f(*args) != 0:
                raise RuntimeError("%s failed" % name)
        return call


def load_yuv(notes):
    try:
        return Yuv()
    except (OSError, AttributeError) as e:
        notes.append("libyuv0 not loadable (%s): libyuv peers skipped" % e)
        return None


def address(a, row=0):
    """Address of the first pixel of `row` of an H x W x 4 array."""
    return a.ctypes.data + row * a.strides[0]


# ---- the jobs ----
class Peer:
    """One library call doing one job: `run()` returns its result, which must have `shape`;
    `same_job` False for a call listed only for comparison."""

    def __init__(self, name, run, shape, same_job):
        self.name, self.run, self.shape, self.same_job = name, run, tuple(shape), same_job


class Job:
    """A job and its peers; each peer's result has the job's shape unless it says otherwise."""

    def __init__(self, key, desc, shape):
        self.key, self.desc, self.shape, self.peers = key, desc, shape, []

    def add(self, name, run, same_job=True, shape=None):
        self.peers.append(Peer(name, run, shape or self.shape, same_job))


def shape_of(result):
    """The shape of an array, of a Pillow image (as height, width, bands) or of a list of arrays."""
    if hasattr(result, "getbands"):
        return (result.size[1], result.size[0], len(result.getbands()))
    if isinstance(result, (list, tuple)):
        return (len(result),) + tuple(shape_of(result[0]) if result else ())
    return tuple(np.shape(result))


def gaussian_taps(sigma):
    """Nine taps of a Gaussian with this sigma, normalised to sum 1."""
    taps = np.array([math.exp(-(k - 4) * (k - 4) / (2 * sigma * sigma)) for k in range(9)])
    return taps / taps.sum()


def build_jobs(cv2, yuv, Image):
    random = np.random.default_rng(SEED)
    H = W = SIDE
    src = random.integers(0, 256, (H, W, 4), dtype=np.uint8)
    src2 = random.integers(0, 256, (H, W, 4), dtype=np.uint8)
    small = random.integers(0, 256, (SMALL, SMALL, 4), dtype=np.uint8)
    stride = W * 4
    full = (H, W, 4)

    def output(shape):
        a = np.empty(shape, np.uint8)
        a.fill(0)  # touched now, not inside a timed call
        return a

    dst = output(full)
    jobs = []

    def job(key, desc, shape):
        jobs.append(Job(key, desc, shape))
        return jobs[-1]

    if Image is not None:
        Image.core.set_blocks_max(64)  # Pillow keeps freed blocks for its next image
        pim = Image.frombuffer("RGBA", (W, H), src, "raw", "RGBA", 0, 1)
        pim2 = Image.frombuffer("RGBA", (W, H), src2, "raw", "RGBA", 0, 1)
        psmall = Image.frombuffer("RGBA", (SMALL, SMALL), small, "raw", "RGBA", 0, 1)
        for p in (pim, pim2, psmall):
            p.load()
        T = Image.Transpose
        R = Image.Resampling

    # Memory: a fresh 64 MiB output, and the copy every copy-like goal is measured against.
    def alloc_touch():
        a = np.empty(full, np.uint8)
        a.fill(1)
        return a
    j = job("alloc_touch", "np.empty + fill of a fresh 64 MiB picture (page faults and write)", full)
    j.add("numpy: np.empty + fill", alloc_touch)

    j = job("bw_copy", "copy of the 64 MiB picture", full)
    j.add("numpy: np.copyto", lambda: np.copyto(dst, src) or dst)
    if yuv:
        j.add("libyuv: ARGBCopy", lambda: yuv.ARGBCopy(address(src), stride, address(dst), stride, W, H) or dst)

    # Quarter and half turns, mirrors, inversion.
    j = job("rot90", "rotation by 90 degrees", full)
    if cv2:
        j.add("opencv: cv2.rotate(ROTATE_90_COUNTERCLOCKWISE, dst)",
              lambda: cv2.rotate(src, cv2.ROTATE_90_COUNTERCLOCKWISE, dst))
    if yuv:
        j.add("libyuv: ARGBRotate(270)",
              lambda: yuv.ARGBRotate(address(src), stride, address(dst), stride, W, H, 270) or dst)
    if Image:
        j.add("pillow: Image.transpose(ROTATE_90)", lambda: pim.transpose(T.ROTATE_90))
    j.add("numpy: np.copyto(dst, np.rot90(src))", lambda: np.copyto(dst, np.rot90(src)) or dst)

    j = job("rot180", "rotation by 180 degrees", full)
    if cv2:
        j.add("opencv: cv2.rotate(ROTATE_180, dst)", lambda: cv2.rotate(src, cv2.ROTATE_180, dst))
    if yuv:
        j.add("libyuv: ARGBRotate(180)",
              lambda: yuv.ARGBRotate(address(src), stride, address(dst), stride, W, H, 180) or dst)
    if Image:
        j.add("pillow: Image.transpose(ROTATE_180)", lambda: pim.transpose(T.ROTATE_180))
    j.add("numpy: np.copyto(dst, src[::-1, ::-1])", lambda: np.copyto(dst, src[::-1, ::-1]) or dst)

    j = job("flip_h", "mirror left-right", full)
    if cv2:
        j.add("opencv: cv2.flip(src, 1, dst)", lambda: cv2.flip(src, 1, dst))
    if yuv:
        j.add("libyuv: ARGBMirror", lambda: yuv.ARGBMirror(address(src), stride, address(dst), stride, W, H) or dst)
    if Image:
        j.add("pillow: Image.transpose(FLIP_LEFT_RIGHT)", lambda: pim.transpose(T.FLIP_LEFT_RIGHT))
    j.add("numpy: np.copyto(dst, src[:, ::-1])", lambda: np.copyto(dst, src[:, ::-1]) or dst)

    j = job("flip_v", "mirror top-bottom", full)
    if cv2:
        j.add("opencv: cv2.flip(src, 0, dst)", lambda: cv2.flip(src, 0, dst))
    if yuv:
        # a negative height makes libyuv read the source from its last row up
        j.add("libyuv: ARGBCopy(height -H)",
              lambda: yuv.ARGBCopy(address(src), stride, address(dst), stride, W, -H) or dst)
    if Image:
        j.add("pillow: Image.transpose(FLIP_TOP_BOTTOM)", lambda: pim.transpose(T.FLIP_TOP_BOTTOM))
    j.add("numpy: np.copyto(dst, src[::-1])", lambda: np.copyto(dst, src[::-1]) or dst)

    j = job("invert", "bitwise not of every byte", full)
    if cv2:
        j.add("opencv: cv2.bitwise_not(src, dst)", lambda: cv2.bitwise_not(src, dst))
    j.add("numpy: np.invert(src, out=dst)", lambda: np.invert(src, out=dst))

    # Free rotation by 30 degrees into the bounding box, bilinear, white corners.
    angle = 30.0
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    bw, bh = int(math.ceil(W * c + H * s - 1e-9)), int(math.ceil(W * s + H * c - 1e-9))
    rdst = output((bh, bw, 4))
    j = job("rotate30", "rotation by 30 degrees, bilinear, into a %d x %d box, white corners" % (bw, bh), (bh, bw, 4))
    if cv2:
        m = cv2.getRotationMatrix2D(((W - 1) / 2.0, (H - 1) / 2.0), angle, 1.0)
        m[0, 2] += (bw - W) / 2.0
        m[1, 2] += (bh - H) / 2.0
        j.add("opencv: cv2.warpAffine(INTER_LINEAR, white border)",
              lambda: cv2.warpAffine(src, m, (bw, bh), rdst, flags=cv2.INTER_LINEAR,
                                     borderMode=cv2.BORDER_CONSTANT, borderValue=(255, 255, 255, 255)))
    if Image:
        # Pillow rounds its box on its own; its result is held to that size
        pw, ph = pim.rotate(angle, expand=True).size
        j.add("pillow: Image.rotate(30, BILINEAR, expand, white)",
              lambda: pim.rotate(angle, resample=R.BILINEAR, expand=True, fillcolor=(255, 255, 255, 255)),
              shape=(ph, pw, 4))

    # Scaling.
    sw, sh = W // 4, H // 4
    sdst = output((sh, sw, 4))
    j = job("shrink_box_4x", "shrink %d -> %d by box averaging" % (W, sw), (sh, sw, 4))
    if cv2:
        j.add("opencv: cv2.resize(INTER_AREA)", lambda: cv2.resize(src, (sw, sh), sdst, interpolation=cv2.INTER_AREA))
    if yuv:
        j.add("libyuv: ARGBScale(kFilterBox)",
              lambda: yuv.ARGBScale(address(src), stride, W, H, address(sdst), sw * 4, sw, sh, 3) or sdst)
    if Image:
        j.add("pillow: Image.resize(BOX)", lambda: pim.resize((sw, sh), R.BOX))
        j.add("pillow: Image.reduce(4)", lambda: pim.reduce(4))

    j = job("enlarge_cubic", "enlarge %d -> %d bicubic" % (SMALL, W), full)
    if cv2:
        j.add("opencv: cv2.resize(INTER_CUBIC)", lambda: cv2.resize(small, (W, H), dst, interpolation=cv2.INTER_CUBIC))
    if Image:
        j.add("pillow: Image.resize(BICUBIC)", lambda: psmall.resize((W, H), R.BICUBIC))
    if yuv:
        j.add("libyuv: ARGBScale(kFilterBilinear)",
              lambda: yuv.ARGBScale(address(small), SMALL * 4, SMALL, SMALL, address(dst), stride, W, H, 2) or dst,
              same_job=False)  # no cubic filter in libyuv

    # Per-channel linear map y = a x + b, rounded and saturated, as a table or a polynomial.
    a_c = np.array([1.25, 1.10, 0.90, 1.0])  # B, G, R, A
    b_c = np.array([-16.0, 5.0, 12.0, 0.0])
    x = np.arange(256, dtype=np.float64)
    table4 = np.clip(np.rint(a_c[None, :] * x[:, None] + b_c[None, :]), 0, 255).astype(np.uint8)
    j = job("linear_map", "per-channel linear map y = a x + b, saturated", full)
    if cv2:
        lut = np.ascontiguousarray(table4.reshape(1, 256, 4))
        j.add("opencv: cv2.LUT(src, 256 x 4 table, dst)", lambda: cv2.LUT(src, lut, dst))
    if yuv:
        poly = np.zeros((4, 4), np.float32)
        poly[0], poly[1] = b_c, a_c
        poly = np.ascontiguousarray(poly.reshape(-1))
        j.add("libyuv: ARGBPolynomial",
              lambda: yuv.ARGBPolynomial(address(src), stride, address(dst), stride, poly.ctypes.data, W, H) or dst)
        work = src.copy()
        flat = np.ascontiguousarray(table4.reshape(-1))
        j.add("libyuv: ARGBColorTable (in place)",
              lambda: yuv.ARGBColorTable(address(work), stride, flat.ctypes.data, 0, 0, W, H) or work)
    if Image:
        plut = [int(v) for ch in range(4) for v in table4[:, ch]]
        j.add("pillow: Image.point(4 x 256 table)", lambda: pim.point(plut))

    # Histograms and extremes.
    j = job("histogram3", "256-bin histograms of B, G and R", (3, 256))
    if cv2:
        j.add("opencv: cv2.calcHist x3 (B, G, R)",
              lambda: [cv2.calcHist([src], [ch], None, [256], [0, 256]).ravel() for ch in range(3)])
    j.add("numpy: np.bincount x3", lambda: [np.bincount(src[:, :, ch].ravel(), minlength=256) for ch in range(3)])
    if Image:
        j.add("pillow: Image.histogram (4 bands)", lambda: np.reshape(pim.histogram(), (4, 256))[:3])

    planes = [output((H, W)) for _ in range(3)]

    def cv_minmax():
        found = []
        for ch in range(3):
            cv2.extractChannel(src, ch, planes[ch])
            found.append(cv2.minMaxLoc(planes[ch]))
        return found
    j = job("minmax_loc3", "per-channel minimum and maximum with their places (B, G, R)", (3, 4))
    if cv2:
        j.add("opencv: cv2.extractChannel + cv2.minMaxLoc x3", cv_minmax)
    pixels = src.reshape(-1, 4)
    j.add("numpy: argmin/argmax(axis=0)", lambda: np.stack([pixels.argmin(axis=0), pixels.argmax(axis=0)]),
          shape=(2, 4))

    # Filters: a general 5 x 5 and separable nine-tap ones.
    j = job("filter5x5", "general 5 x 5 convolution, every weight 1/25", full)
    if cv2:
        k5 = np.full((5, 5), 1.0 / 25, np.float32)
        j.add("opencv: cv2.filter2D(5x5 float 1/25)", lambda: cv2.filter2D(src, -1, k5, dst))
        j.add("opencv: cv2.blur(5x5)", lambda: cv2.blur(src, (5, 5), dst), same_job=False)  # box only
    if Image:
        from PIL import ImageFilter
        j.add("pillow: ImageFilter.Kernel(5x5, scale 25)",
              lambda: pim.filter(ImageFilter.Kernel((5, 5), [1] * 25, 25)))

    binomial = np.array([1, 8, 28, 56, 70, 56, 28, 8, 1], np.float64) / 256
    for key, desc, taps, sigma in (
            ("sepfilter9", "separable nine-tap filter, binomial taps 1..70..1 / 256", binomial, None),
            ("sepfilter9_box", "separable nine-tap filter, every tap 1/9", np.full(9, 1.0 / 9), None),
            ("sepfilter9_gauss", "separable nine-tap filter, Gaussian taps, sigma 1.5", gaussian_taps(1.5), 1.5)):
        j = job(key, desc, full)
        if cv2:
            k = taps.astype(np.float32)
            j.add("opencv: cv2.sepFilter2D(9+9 float taps)", lambda k=k: cv2.sepFilter2D(src, -1, k, k, dst))
            if key == "sepfilter9_box":
                j.add("opencv: cv2.blur(9x9)", lambda: cv2.blur(src, (9, 9), dst), same_job=False)  # running sums
            else:
                # OpenCV's fixed-point Gaussian path (sigma 0 chooses its own for nine taps)
                j.add("opencv: cv2.GaussianBlur(9x9, sigma %s)" % (sigma or 0),
                      lambda sigma=sigma: cv2.GaussianBlur(src, (9, 9), sigma or 0, dst))

    # Colour matrices: a mild mix, and sepia.
    mix = np.eye(4)
    mix[:3, :3] = [[0.90, 0.10, 0.05], [0.05, 0.85, 0.10], [0.10, 0.15, 0.80]]  # B', G', R' from B, G, R
    sepia_rgb = np.array([[0.393, 0.769, 0.189], [0.349, 0.686, 0.168], [0.272, 0.534, 0.131]])
    sepia = np.eye(4)
    sepia[:3, :3] = sepia_rgb[::-1, ::-1]  # the same in B, G, R order
    for key, desc, matrix in (("colour_matrix3x3", "3 x 3 colour matrix on B, G, R (A kept)", mix),
                              ("sepia", "sepia tone (3 x 3 matrix, saturated)", sepia)):
        j = job(key, desc, full)
        if cv2:
            mf = matrix.astype(np.float32)
            j.add("opencv: cv2.transform(4x4 float)", lambda mf=mf: cv2.transform(src, mf, dst))
        if yuv:
            m8 = np.ascontiguousarray(np.clip(np.rint(matrix * 64), -128, 127).astype(np.int8).reshape(-1))
            j.add("libyuv: ARGBColorMatrix (int8 / 64)",
                  lambda m8=m8: yuv.ARGBColorMatrix(address(src), stride, address(dst), stride,
                                                    m8.ctypes.data, W, H) or dst)
            if key == "sepia":
                work2 = src.copy()
                j.add("libyuv: ARGBSepia (in place)",
                      lambda: yuv.ARGBSepia(address(work2), stride, 0, 0, W, H) or work2)

    # Blending two pictures 0.7 / 0.3.
    j = job("blend", "weighted blend 0.7 A + 0.3 B", full)
    if cv2:
        j.add("opencv: cv2.addWeighted(0.7, 0.3)", lambda: cv2.addWeighted(src, 0.7, src2, 0.3, 0.0, dst))
    if yuv:
        j.add("libyuv: ARGBInterpolate(77 / 256)",  # 77 / 256 of the second picture
              lambda: yuv.ARGBInterpolate(address(src), stride, address(src2), stride, address(dst), stride,
                                          W, H, 77) or dst)
    if Image:
        j.add("pillow: Image.blend(0.3)", lambda: Image.blend(pim, pim2, 0.3))
    return jobs


# ---- timing ----
def best_ms(run, reps):
    best = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def time_job(job, reps, log):
    entry = {"desc": job.desc, "peers": {}}
    for peer in job.peers:
        r = {}
        if not peer.same_job:
            r["same_job"] = False
        try:
            got = shape_of(peer.run())  # the warm-up call, checked
            if got != peer.shape:
                raise ValueError("result shape %s, expected %s" % (got, peer.shape))
            r["ms_1thread"] = round(best_ms(peer.run, reps), 3)
        except Exception as e:  # a failing peer is reported, the others still timed
            r["error"] = "%s: %s" % (type(e).__name__, e)
        entry["peers"][peer.name] = r
        log("  %-18s %-56s %s" % (job.key, peer.name[:56],
                                  "%.2f ms" % r["ms_1thread"] if "ms_1thread" in r else r["error"]))
    timed = [(p["ms_1thread"], name) for name, p in entry["peers"].items()
             if "ms_1thread" in p and p.get("same_job", True)]
    if timed:
        ms, name = min(timed)
        entry["best_1thread"] = {"ms": ms, "by": name}
    return entry


def machine():
    """Processor, logical cores, vector extensions and whether it is a virtual machine."""
    info = {"cores": os.cpu_count()}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                key, value = key.strip(), value.strip()
                if key == "model name":
                    info.setdefault("model", value)
                elif key == "flags" and "flags" not in info:
                    flags = value.split()
                    info["flags"] = True
                    info["avx2"] = "avx2" in flags
                    info["avx512"] = "avx512f" in flags
                    info["virtual"] = "hypervisor" in flags
    except OSError:
        pass
    info.pop("flags", None)
    return info


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", default="", help="comma-separated jobs (default: all)")
    ap.add_argument("--reps", type=int, default=7, help="timed calls per peer (default 7)")
    ap.add_argument("--json", default="", help="write the figures to this file")
    ap.add_argument("--list", action="store_true", help="name the jobs and their peers, time nothing")
    ap.add_argument("--no-mt", action="store_true", help="accepted; every figure is single-threaded")
    ap.add_argument("--no-cli", action="store_true", help="accepted; no command lines are timed")
    args = ap.parse_args(argv[1:])
    if args.reps < 1:
        ap.error("--reps must be at least 1")
    # numpy hands large buffers to transparent huge pages unless told not to; a Win32 DLL under Wine
    # gets 4 KiB pages, so the peers work on those too.
    try:
        np.core.multiarray._set_madvise_hugepage(False)
    except AttributeError:
        pass
    notes = []
    cv2, yuv, Image = load_cv2(notes), load_yuv(notes), load_pillow(notes)
    jobs = build_jobs(cv2, yuv, Image)
    only = [k for k in args.only.split(",") if k]
    unknown = [k for k in only if k not in {j.key for j in jobs}]
    if unknown:
        ap.error("unknown jobs: %s (--list names them)" % ",".join(unknown))
    if only:
        jobs = [j for j in jobs if j.key in only]
    if args.list:
        for j in jobs:
            print("%s: %s" % (j.key, j.desc))
            for p in j.peers:
                print("    %s%s" % (p.name, "" if p.same_job else " (for comparison)"))
        return 0
    for n in notes:
        print("note: " + n, file=sys.stderr)
    log = lambda text: print(text, flush=True)  # noqa: E731
    result = {"machine": machine(), "reps": args.reps, "notes": notes,
              "versions": {"numpy": np.__version__, "opencv": cv2.__version__ if cv2 else None,
                           "pillow": getattr(sys.modules.get("PIL"), "__version__", None)},
              "ops": {j.key: time_job(j, args.reps, log) for j in jobs}}
    for key, e in result["ops"].items():
        b = e.get("best_1thread")
        log("%-18s best %s" % (key, "%.2f ms (%s)" % (b["ms"], b["by"]) if b else "-"))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
