#!/usr/bin/python3
"""The remote view's page in a real browser: headless Chromium opens the URL that
`quorvant-cli monitor --serve` prints, on a phone-sized window, and shows the live values and the
running log; a second look a moment later shows them moving on."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from remote_view_test import MonitorServeRun  # noqa: E402

CHROMIUM = shutil.which("chromium")
SKIPPED = 77


def chromium(url, profile, *extra):
    command = [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run", f"--user-data-dir={profile}",
               "--window-size=412,915", "--virtual-time-budget=3000", *extra, url]
    return subprocess.run(command, capture_output=True, text=True, timeout=60).stdout


def shown(dom, element):
    match = re.search(rf'id="{element}"[^>]*>([^<]*)<', dom)
    return match.group(1) if match else None


def bar_colour(dom):
    match = re.search(r'class="fill ?([^"]*)" id="barFill"', dom)
    return match.group(1) if match else None


def expected_bar_colour(level, warning):
    """As the level tiles: above the warning level alarm, within 3 dB below it warn."""
    if warning is None:
        return "ok"
    if level > warning:
        return "alarm"
    return "warn" if level > warning - 3 else "ok"


def live_page(url, profile):
    """The page once it shows live values; a busy machine may need a second look."""
    for _ in range(4):
        dom = chromium(url, profile, "--dump-dom")
        if re.match(r"^\d+\.\d$", shown(dom, "level") or "") and shown(dom, "link") == "live":
            return dom
    return dom


class PageInABrowser(unittest.TestCase):
    def test_the_page_shows_live_values_that_move_on(self):
        run = MonitorServeRun(duration=60)
        profile = tempfile.mkdtemp(prefix="quorvant-chromium-")
        try:
            first = live_page(run.url, profile)
            _, body = run.get("/api/v1/status", run.token)
            warnings = json.loads(body)["warnings"]
            time.sleep(2)
            second = live_page(run.url, profile)
            shot = os.path.join(profile, "page.png")
            chromium(run.url, profile, f"--screenshot={shot}")
        finally:
            run.monitor.terminate()
            run.finish()
        for dom in (first, second):
            self.assertRegex(shown(dom, "level") or "", r"^\d+\.\d$")
            self.assertEqual(shown(dom, "state"), "running")
            self.assertEqual(shown(dom, "file"), "run.leq")
            self.assertEqual(shown(dom, "link"), "live")
        self.assertGreater(int(shown(second, "records")), int(shown(first, "records")))
        # The level bar is coloured by the warning level, not a fixed scale that ends in red.
        for dom in (first, second):
            level = float(shown(dom, "level"))
            self.assertEqual(bar_colour(dom), expected_bar_colour(level, warnings["lmax"]),
                             f"level {level}, warning {warnings['lmax']}")
        self.assertGreater(os.path.getsize(shot), 10000)
        shutil.rmtree(profile, ignore_errors=True)

    def test_the_page_shows_the_profiles_open_alarm(self):
        folder = tempfile.mkdtemp(prefix="quorvant-chromium-")
        limits = os.path.join(folder, "konsert.json")
        with open(limits, "w", encoding="utf-8") as f:
            f.write('{"name": "Konsert", "rules": [{"name": "Lmax över år", "metric": "Lmax",'
                    ' "window": {"kind": "record"}, "limit": 40}]}')
        run = MonitorServeRun(duration=60, extra=("--profile", limits))
        try:
            self.assertTrue(run.wait_until_running())
            time.sleep(2)  # the first records open the alarm
            dom = live_page(run.url, os.path.join(folder, "browser"))
            shot = os.path.join(folder, "alarm.png")
            chromium(run.url, os.path.join(folder, "browser"), f"--screenshot={shot}")
        finally:
            run.monitor.terminate()
            run.finish()
        self.assertRegex(dom, r'<li class="open">Alarm: Lmax över år \d+\.\d dB \(limit 40 dB\) '
                              r'since ')
        if os.environ.get("QUORVANT_KEEP_SHOT"):
            shutil.copy(shot, os.environ["QUORVANT_KEEP_SHOT"])
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if CHROMIUM is None:
        print("chromium is not installed: the browser test is skipped")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
