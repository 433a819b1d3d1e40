#!/usr/bin/python3
"""The benchmark table's verdicts: which goal a row is held to, met or not, and the best of rounds."""
import json
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import table  # noqa: E402


def peers_file(directory, name, jobs):
    """A peers.py result with jobs {job: {peer name: ms}}; best_1thread is the fastest peer."""
    ops = {}
    for job, peers in jobs.items():
        best = min((ms, by) for by, ms in peers.items())
        ops[job] = {"peers": {by: {"ms_1thread": ms} for by, ms in peers.items()},
                    "best_1thread": {"ms": best[0], "by": best[1]}}
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        json.dump({"ops": ops}, f)
    return path


def ours_file(directory, name, rows):
    """picture_bench lines: rows {key: ms, or a dict for a row without a figure}."""
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        f.write("wine: a line that is no figure\n")
        for key, v in rows.items():
            f.write(json.dumps(dict({"op": key, "label": key}, **(v if isinstance(v, dict) else {"ms": v}))) + "\n")
    return path


PEERS = {
    "bw_copy": {"numpy: np.copyto": 9.0},
    "rot90": {"pillow: Image.transpose(ROTATE_90)": 40.0},
    "sepia": {"libyuv: ARGBSepia (in place)": 8.0, "opencv: cv2.transform(4x4 float)": 100.0},
    "linear_map": {"libyuv: ARGBPolynomial": 20.0},
    "sepfilter9_box": {"opencv: cv2.sepFilter2D(9+9 float taps)": 60.0, "opencv: cv2.blur(9x9)": 30.0},
    "colour_matrix3x3": {"libyuv: ARGBColorMatrix (int8 / 64)": 10.0, "opencv: cv2.transform(4x4 float)": 80.0},
    "histogram3": {"opencv: cv2.calcHist x3 (B, G, R)": 15.0},
}


class Verdicts(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.peers = peers_file(self.dir.name, "peers.json", PEERS)

    def tearDown(self):
        self.dir.cleanup()

    def verdict(self, key, ms):
        ours = ours_file(self.dir.name, "ours.jsonl", {"copy": 10.0, key: ms})
        return next(r for r in table.rows([ours], [self.peers]) if r["key"] == key)

    def test_each_kind_of_goal_on_both_sides_of_its_target(self):
        cases = [  # key, ours ms, met
            ("Rotate90YVK", 15.0, True),            # <= 1.5 x copy, on the bound
            ("Rotate90YVK", 15.1, False),
            ("Rotate90YVK_fresh", 15.1, False),     # the fresh row has its operation's goal
            ("PictureSepiaYVK", 7.9, True),         # ahead of the best peer
            ("PictureSepiaYVK_fresh", 8.0, False),  # level with it is not ahead
            ("ChangeContrastYVK", 17.9, True),      # 10 % ahead: <= 18
            ("ChangeContrastYVK", 18.5, False),     # ahead, but by less than 10 %
            ("AutoLevelYVK", 30.0, True),           # the sum of two jobs: 15 + 20 = 35, 10 % ahead
            ("AutoLevelYVK", 32.0, False),
            ("PictureConvolutionYVK_box", 59.0, True),  # held to sepFilter2D, not to the faster blur
            ("PictureConvolutionYVK_box_fresh", 60.0, False),
            ("TintPictureYVK", 71.0, True),         # 10 % ahead of the float transform: <= 72
            ("TintPictureYVK", 73.0, False),
        ]
        for key, ms, met in cases:
            with self.subTest(key=key, ms=ms):
                self.assertIs(self.verdict(key, ms)["met"], met)

    def test_rows_without_a_figure_or_a_goal(self):
        r = self.verdict("HMirrorYVK", {"error": "a timed call failed"})
        self.assertIsNone(r["met"])
        self.assertEqual(r["status"], "error: a timed call failed")
        self.assertIn("| <= 1.2 x copy | not met |",
                      table.table([ours_file(self.dir.name, "o.jsonl", {"copy": 10.0, "HMirrorYVK": {"missing": "x"}})],
                                  [self.peers]))
        # a peer job that was not measured leaves the verdict open instead of claiming one
        r = self.verdict("PictureMinMaxYVK", 5.0)
        self.assertIsNone(r["met"])
        self.assertEqual(r["peer_by"], "minmax_loc3: not measured")
        self.assertEqual(self.verdict("copy", 10.0)["goal"], "")

    def test_best_of_rounds_and_fresh_rows_beside_their_operation(self):
        first = ours_file(self.dir.name, "ours-1.jsonl",
                          {"copy": 12.0, "Rotate90YVK": 20.0, "InvertYVK": 9.0,
                           "Rotate90YVK_fresh": 25.0, "InvertYVK_fresh": 11.0})
        second = ours_file(self.dir.name, "ours-2.jsonl",
                           {"copy": 10.0, "Rotate90YVK": {"error": "a timed call failed"}, "InvertYVK": 8.0,
                            "Rotate90YVK_fresh": 14.0, "InvertYVK_fresh": 13.0})
        slow = dict(PEERS, rot90={"pillow: Image.transpose(ROTATE_90)": 50.0, "numpy: np.copyto": 45.0},
                    sepfilter9_box={"opencv: cv2.sepFilter2D(9+9 float taps)": 70.0})
        slow_file = peers_file(self.dir.name, "peers-1.json", slow)
        for rounds in ([slow_file, self.peers], [self.peers, slow_file]):  # each peer's own best too
            merged = table.read_peers(rounds)["sepfilter9_box"]["peers"]
            self.assertEqual(merged["opencv: cv2.sepFilter2D(9+9 float taps)"]["ms_1thread"], 60.0)
        rows = table.rows([first, second], [slow_file, self.peers])
        self.assertEqual([(r["key"], r["ms"]) for r in rows],
                         [("copy", 10.0), ("Rotate90YVK", 20.0), ("Rotate90YVK_fresh", 14.0),
                          ("InvertYVK", 8.0), ("InvertYVK_fresh", 11.0)])
        self.assertEqual(rows[1]["peer_ms"], 40.0)
        self.assertEqual([r["met"] for r in rows[1:]], [False, True, True, True])  # 1.5 x 10, 1.2 x 10


if __name__ == "__main__":
    unittest.main()
