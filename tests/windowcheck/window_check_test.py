"""The window check on small windows made to break each of its rules, and on one that breaks none:
each fault is found, and only where it was made."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_check import faults_of  # noqa: E402

FIXTURE = sys.argv.pop(1) if len(sys.argv) > 1 else None

# Each window's title and the words every one of its faults holds (none: it must show no fault).
CASES = [
    ("sound", []),
    ("sound controls", []),
    ("row of three", []),
    ("narrow combo", ["QComboBox FileType \"Windows Bitmap( *.bmp)\" is 90x22, its text needs "]),
    ("narrow field", ["QLineEdit Folder \"/home/someone/projects/terrain/export/meshes\" is 120x22, its text needs "]),
    ("pair off centre", ["QPushButton OkButton \"Ok\"", "QPushButton CancelButton \"Cancel\"", "-20 px off the middle"]),
    ("overlap", ["QLabel Caption \"Number in X Axis:\" at [8, ", "overlaps QLineEdit Field"]),
    ("bold caption", ["QLabel Caption \"Number in X Axis:\" is ", "its caption needs", " bold"]),
    ("group title", ["QGroupBox Titled \"A Rather Long Group Title\" is ", "its caption needs"]),
]


class WindowCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        log = os.path.join(cls.tmp.name, "geometry.jsonl")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANDWEAVER_WIDGET_GEOMETRY=log,
                   LANDWEAVER_SETTINGS=os.path.join(cls.tmp.name, "settings.ini"), HOME=cls.tmp.name)
        subprocess.run([FIXTURE], env=env, check=True, timeout=60)
        cls.latest, cls.first = {}, {}
        with open(log, encoding="utf-8") as f:
            for line in f:
                r = json.loads(line)
                cls.latest[r["title"]] = r
                cls.first.setdefault(r["title"], r)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_each_rule(self):
        for title, words in CASES:
            with self.subTest(window=title):
                self.assertIn(title, self.latest)
                faults = faults_of(self.latest[title])
                if not words:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    for w in words:
                        self.assertIn(w, faults[0])

    def test_active_window_and_focus(self):
        # The window that holds the keys says so and names the field that has them, with the box
        # holding it; a window with nothing to take the keys names none.
        sound = self.latest["sound"]
        self.assertTrue(sound["active"])
        self.assertEqual(sound["focus"], ["Field", "Box"])
        self.assertEqual(self.latest["bold caption"]["focus"], [])

    def test_enabled_state_and_its_change(self):
        # A control turned on after its window showed brings a new description that says so; the
        # one left off stays described off.
        def enabled(record):
            return {c["name"]: c["enabled"] for c in record["controls"]}
        self.assertEqual(enabled(self.first["turned on"]), {"Later": False, "Off": False})
        self.assertEqual(enabled(self.latest["turned on"]), {"Later": True, "Off": False})


if __name__ == "__main__":
    unittest.main(verbosity=2)
