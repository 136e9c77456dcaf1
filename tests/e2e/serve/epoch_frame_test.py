"""/scs with EPOCH and FRAME answers what vorn answers with --epoch and
--frame: the same stars in the same order, field for field."""

import csv
import io
import os
import subprocess
import unittest
import urllib.parse

from serve_fixture import BIN, Server, make_catalogue

CAP = 1000

# (what, the request's extra parameters, vorn's extra options, centre, radius).
# The centres are the cloud near RA 80, Dec -70 and the field at RA 187.5,
# Dec -59.7, given in each frame.
CASES = [
    ("epoch 2016", {"EPOCH": "2016"}, ["--epoch", "2016"], (80.0, -70.0), 0.05),
    ("epoch J1950.5", {"EPOCH": "J1950.5"}, ["--epoch", "J1950.5"], (187.5, -59.7), 0.1),
    ("galactic", {"FRAME": "GALACTIC"}, ["--frame", "galactic"], (281.1136, -33.0924), 0.05),
    ("fk4", {"FRAME": "fk4"}, ["--frame", "fk4"], (186.8004, -59.4237), 0.1),
    ("ecliptic at 2100", {"FRAME": "ecliptic", "EPOCH": "2100"}, ["--frame", "ecliptic", "--epoch", "2100"],
     (218.9166, -49.9920), 0.1),
]


def centi_arcsec(mas):
    """A distance in mas as vorn's listing rounds it to 0.01 arcsec."""
    return (mas + 5) // 10


def listing_rows(text):
    """The record lines of a `vorn -e mi` listing as tuples of integers in
    the record's units, the distance in 0.01 arcsec."""
    rows = []
    for line in text.splitlines():
        if not line[:1].isdigit():
            continue
        f = line.split()
        rows.append((int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), round(float(f[5]) * 100), int(f[6]),
                     round(float(f[7]) * 1000), round(float(f[8]) * 10), round(float(f[9]) * 10),
                     round(float(f[10]) * 10), round(float(f[11]) * 10), int(f[12]), round(float(f[14]) * 100)))
    return rows


def csv_rows(text):
    """The rows of a VERB=3 CSV answer in the same units."""
    rows = []
    for r in csv.DictReader(io.StringIO(text)):
        rows.append((int(r["number"]), round(float(r["ra"]) * 3600000), round((float(r["dec"]) + 90) * 3600000),
                     int(r["sig_ra"]), int(r["sig_dec"]), round(float(r["mag"]) * 100), int(r["nobs"]),
                     round(float(r["epoch"]) * 1000), round(float(r["pm_ra"]) * 10), round(float(r["pm_dec"]) * 10),
                     round(float(r["sig_pm_ra"]) * 10), round(float(r["sig_pm_dec"]) * 10), int(r["ncat"]),
                     centi_arcsec(round(float(r["dist"]) * 1000))))
    return rows


class EpochFrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.catalogue = make_catalogue()
        cls.server = Server(cls.catalogue, "--max-records", str(CAP))

    @classmethod
    def tearDownClass(cls):
        status, _ = cls.server.stop()
        assert status == 0, status

    def test_scs_equals_the_command_line(self):
        for name, params, options, (a, b), sr in CASES:
            with self.subTest(name):
                query = {"RA": repr(a), "DEC": repr(b), "SR": repr(sr), "VERB": "3", "FORMAT": "csv", **params}
                status, _, body = self.server.get("/scs?" + urllib.parse.urlencode(query))
                self.assertEqual(status, 200)
                got = csv_rows(body.decode("utf-8"))
                out = subprocess.run(
                    [os.path.join(BIN, "vorn"), "-R", self.catalogue, "-e", "mi", "-m", str(CAP), *options,
                     "-rd", repr(sr), "-c", "%r %r" % (a, b)],
                    check=True, capture_output=True, text=True).stdout
                want = listing_rows(out)
                self.assertGreater(len(want), 0)
                self.assertEqual(got, want)

    def test_the_answer_forgets_the_epoch_of_the_request_before(self):
        query = "/scs?RA=80&DEC=-70&SR=0.05&VERB=3&FORMAT=csv"
        _, _, before = self.server.get(query)
        self.server.get(query + "&EPOCH=2016")
        _, _, after = self.server.get(query)
        self.assertEqual(before, after)
        self.assertNotIn(",2016.000,", before.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
