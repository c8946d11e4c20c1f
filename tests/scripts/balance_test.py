#!/usr/bin/python3
"""The balance report end to end: two seeds of levels 1-2, two games at once, then what the folder holds;
and bad arguments, which stop with one line before anything is written.

Usage: balance_test.py GATEWATCH (the game the report runs)."""

import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "balance.py")
GAME = None
PLOTS = ["win_rate.png", "play_seconds.png", "shots.png", "hits_taken.png", "coins.png", "heatmap.png",
         "heatmap_levels.png"]


def balance(*args):
    return subprocess.run([sys.executable, SCRIPT, "--game", GAME, *args], capture_output=True, text=True,
                          check=False)


class BalanceReportTest(unittest.TestCase):
    def test_a_small_run_writes_the_tables_the_plots_and_the_page_that_shows_them(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "report")
            run = balance("--seeds", "1-2", "--levels", "1-2", "--jobs", "2", "--out", out)
            self.assertEqual(run.returncode, 0, run.stderr[-2000:])

            with open(os.path.join(out, "levels.csv")) as f:
                levels = list(csv.DictReader(f))
            self.assertEqual([r["level"] for r in levels], ["1", "2"])
            for r in levels:
                self.assertEqual(r["played"], "2")
                self.assertEqual(r["win_rate_pct"], "100.0", "the bot wins the first levels")
                self.assertGreater(float(r["mean_coins"]), 0, "a won level pays")
                self.assertGreater(float(r["median_seconds"]), 0)
            with open(os.path.join(out, "runs.csv")) as f:
                runs = list(csv.DictReader(f))
            self.assertEqual(sorted((r["seed"], r["level"]) for r in runs),
                             [("1", "1"), ("1", "2"), ("2", "1"), ("2", "2")])
            with open(os.path.join(out, "levels.md")) as f:
                self.assertEqual(len(f.read().strip().splitlines()), 2 + 2, "header, rule and two levels")

            for name in PLOTS:
                with open(os.path.join(out, name), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", name)
            with open(os.path.join(out, "report.html")) as f:
                page = f.read()
            self.assertEqual(sorted(re.findall(r'<img src="([^"]+)"', page)), sorted(PLOTS))
            for table in ("levels.csv", "levels.md", "runs.csv"):
                self.assertIn(f'href="{table}"', page)

    def test_bad_arguments_give_one_line_and_write_nothing(self):
        cases = [
            (["--seeds", "abc"], "--seeds 'abc' is not a list of numbers"),
            (["--seeds", "5-1"], "runs backwards"),
            (["--seeds", "1,1"], "names a number twice"),
            (["--levels", "0-2"], "from 1 to 10"),
            (["--levels", "11"], "from 1 to 10"),
            (["--jobs", "0"], "--jobs '0'"),
            (["--jobs", "two"], "--jobs 'two'"),
            (["--bogus"], "unrecognized arguments"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "report")
            for args, says in cases:
                with self.subTest(args=args):
                    run = balance(*args, "--out", out)
                    self.assertEqual(run.returncode, 2)
                    self.assertEqual(run.stdout, "")
                    self.assertEqual(len(run.stderr.strip().splitlines()), 1, run.stderr)
                    self.assertIn(says, run.stderr)
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main()
