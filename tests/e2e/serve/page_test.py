"""The page for people in headless Chromium: a query in the page's address
fills and submits the form; the table and the chart appear. The screenshot
is kept as a test artefact."""

import os
import shutil
import subprocess
import tempfile
import unittest

from serve_fixture import Server, make_catalogue

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")


@unittest.skipUnless(CHROMIUM, "chromium is not installed")
class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(make_catalogue())
        cls.profile = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def chromium(self, *args):
        return subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + self.profile,
             "--virtual-time-budget=10000", "--window-size=1400,900", *args],
            capture_output=True, text=True, timeout=120)

    def test_the_form_brings_the_table_and_the_chart(self):
        url = self.server.url("/?POS=187.5+-59.7&R=3&SORT=m")
        dom = self.chromium("--dump-dom", url).stdout
        self.assertIn('<table id="answer">', dom)
        self.assertIn("<th>number</th>", dom)
        self.assertIn('id="chart"', dom)
        self.assertIn("FORMAT=votable", dom)
        self.assertRegex(dom, r"\d+ stars")
        artefacts = os.environ.get("VORN_TEST_ARTEFACTS", tempfile.gettempdir())
        os.makedirs(artefacts, exist_ok=True)
        shot = os.path.join(artefacts, "vorn-serve-page.png")
        self.chromium("--screenshot=" + shot, url)
        self.assertTrue(os.path.getsize(shot) > 10000, shot)

    def test_the_frame_and_the_epoch_reach_the_answer(self):
        # The centre of the first test given in galactic coordinates, at another epoch: the page must
        # send both, or its table would hold the stars of some other place or epoch.
        query = "POS=300.227+%2B3.059&R=3&FRAME=galactic&EPOCH=2030"
        dom = self.chromium("--dump-dom", self.server.url("/?" + query)).stdout
        self.assertIn("FRAME=GALACTIC", dom)
        self.assertIn("EPOCH=2030", dom)
        status, _, csv = self.server.get("/cone?" + query + "&FORMAT=csv&MAXREC=500")
        self.assertEqual(status, 200)
        rows = csv.decode().count("\r\n") - 1
        self.assertGreater(rows, 0)
        self.assertIn("%d stars" % rows, dom)
        first_star = csv.decode().split("\r\n")[1].split(",")[1]
        self.assertIn("<td>%s</td>" % first_star, dom)

    def test_a_sexagesimal_galactic_longitude_is_degrees_not_hours(self):
        # 300:13:37.2 is 300.227 degrees of longitude; read as hours it would be no position at all.
        by_text = self.server.get("/cone?POS=300:13:37.2+%2B3:03:32.4&R=3&FRAME=GALACTIC&FORMAT=csv")
        by_numbers = self.server.get("/cone?RA=300.227&DEC=3.059&R=3&FRAME=GALACTIC&FORMAT=csv")
        self.assertEqual(by_text[0], 200, by_text[2])
        self.assertGreater(by_text[2].count(b"\r\n"), 1)
        self.assertEqual(by_text, by_numbers)

    def test_an_unknown_frame_in_the_address_is_refused_not_answered_in_icrs(self):
        dom = self.chromium("--dump-dom", self.server.url("/?POS=187.5+-59.7&FRAME=B1875")).stdout
        self.assertIn('class="error"', dom)
        self.assertIn("FRAME must be", dom)

    def test_a_bad_position_shows_the_error(self):
        dom = self.chromium("--dump-dom", self.server.url("/?POS=1;2")).stdout
        self.assertIn('class="error"', dom)
        self.assertIn("POS must be", dom)

    def test_the_chart_is_svg(self):
        status, ctype, body = self.server.get("/chart?POS=187.5+-59.7&R=3")
        self.assertEqual((status, ctype), (200, "image/svg+xml"))
        self.assertTrue(body.startswith(b"<svg") or body.startswith(b"<?xml"), body[:100])


if __name__ == "__main__":
    unittest.main()
