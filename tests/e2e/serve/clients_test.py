"""Real cone search clients against vorn-serve: pyvo, astroquery and STILTS
get the same stars as the command line; the VOTables validate."""

import csv
import io
import os
import shutil
import subprocess
import tempfile
import unittest
import warnings

from serve_fixture import Server, cli_numbers, make_catalogue

# Centres across RA 0, near the pole, in the dense cloud, and an ordinary
# field; radii in degrees.
CONES = [
    ("across RA 0", 0.01, -30.0, 0.05),
    ("near the pole", 123.0, -89.6, 0.1),
    ("dense cloud", 80.0, -70.0, 0.03),
    ("ordinary field", 187.5, -59.7, 0.05),
]
CAP = 300  # the server's --max-records
XMLLINT = shutil.which("xmllint")


def have_module(name):
    try:
        __import__(name)
        return True
    except ImportError:
        return False


class ClientsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.catalogue = make_catalogue()
        cls.server = Server(cls.catalogue, "--max-records", str(CAP))

    @classmethod
    def tearDownClass(cls):
        status, _ = cls.server.stop()
        assert status == 0, status

    def expected(self, ra, dec, sr, maxrec=None):
        limit = CAP if maxrec is None else min(maxrec, CAP)
        return cli_numbers(self.catalogue, ra, dec, sr, limit)

    @unittest.skipUnless(have_module("pyvo"), "pyvo is not installed")
    def test_pyvo_gets_the_command_line_stars(self):
        import pyvo
        service = pyvo.dal.SCSService(self.server.url("/scs"))
        for name, ra, dec, sr in CONES:
            with self.subTest(name):
                want = self.expected(ra, dec, sr)
                self.assertGreater(len(want), 0)
                got = service.search(pos=(ra, dec), radius=sr, verb=2)
                self.assertEqual([int(n) for n in got.getcolumn("number")], want)

    @unittest.skipUnless(have_module("pyvo"), "pyvo is not installed")
    def test_pyvo_maxrec_cuts_and_flags_overflow(self):
        import pyvo
        service = pyvo.dal.SCSService(self.server.url("/scs"))
        _, ra, dec, sr = CONES[2]
        want = self.expected(ra, dec, sr, maxrec=7)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            got = service.search(pos=(ra, dec), radius=sr, maxrec=7)
        self.assertEqual([int(n) for n in got.getcolumn("number")], want)
        # pyvo's cone search reads only the "Error" INFO; the overflow flag
        # is the QUERY_STATUS INFO that DAL clients read.
        status = [i.value for i in got.votable.resources[0].infos if i.name == "QUERY_STATUS"]
        self.assertEqual(status, ["OVERFLOW"])

    @unittest.skipUnless(have_module("pyvo"), "pyvo is not installed")
    def test_pyvo_raises_the_error_of_a_radius_beyond_the_cap(self):
        import pyvo
        service = pyvo.dal.SCSService(self.server.url("/scs"))
        with self.assertRaises(pyvo.dal.DALQueryError) as caught:
            service.search(pos=(187.5, -59.7), radius=5.0)
        self.assertIn("SR must lie", str(caught.exception))

    @unittest.skipUnless(have_module("astroquery"), "astroquery is not installed")
    def test_astroquery_cone_search_gets_the_command_line_stars(self):
        from astroquery.vo_conesearch import conesearch
        from astropy.coordinates import SkyCoord
        import astropy.units as u
        for name, ra, dec, sr in CONES:
            with self.subTest(name):
                table = conesearch.conesearch(
                    SkyCoord(ra, dec, unit="deg"), sr * u.deg, catalog_db=self.server.url("/scs?"),
                    verbose=False, return_astropy_table=True)
                self.assertEqual([int(n) for n in table["number"]], self.expected(ra, dec, sr))

    @unittest.skipUnless(shutil.which("stilts"), "stilts is not installed")
    def test_stilts_cone_gets_the_command_line_stars(self):
        for name, ra, dec, sr in CONES:
            with self.subTest(name):
                out = subprocess.run(
                    ["stilts", "cone", "serviceurl=" + self.server.url("/scs"), "lon=%r" % ra, "lat=%r" % dec,
                     "radius=%r" % sr, "verb=1", "ofmt=csv", "out=-"],
                    check=True, capture_output=True, text=True, timeout=120).stdout
                rows = list(csv.DictReader(io.StringIO(out)))
                self.assertEqual([int(r["number"]) for r in rows], self.expected(ra, dec, sr))

    @unittest.skipUnless(shutil.which("stilts"), "stilts is not installed")
    def test_stilts_coneskymatch_matches_every_position(self):
        with tempfile.TemporaryDirectory() as tmp:
            positions = os.path.join(tmp, "positions.csv")
            with open(positions, "w") as f:
                f.write("name,ra,dec\n")
                for name, ra, dec, _ in CONES:
                    f.write("%s,%r,%r\n" % (name.replace(" ", "_"), ra, dec))
            sr = 0.02
            out = subprocess.run(
                ["stilts", "coneskymatch", "in=" + positions, "ifmt=csv", "ra=ra", "dec=dec", "sr=%r" % sr,
                 "serviceurl=" + self.server.url("/scs"), "find=all", "verb=1", "ofmt=csv", "out=-"],
                check=True, capture_output=True, text=True, timeout=180).stdout
            got = sorted(int(r["number"]) for r in csv.DictReader(io.StringIO(out)))
            want = sorted(n for _, ra, dec, _ in CONES for n in self.expected(ra, dec, sr))
            self.assertGreater(len(want), 0)
            self.assertEqual(got, want)

    @unittest.skipUnless(have_module("astropy"), "astropy is not installed")
    def test_votables_validate(self):
        from astropy.io.votable import parse, validate
        # The cone search standard asks for its own UCD words on the three
        # main columns; astropy knows only the newer vocabulary and warns
        # about exactly those.
        allowed = {"ID_MAIN", "POS_EQ_RA_MAIN", "POS_EQ_DEC_MAIN"}
        paths = ["/scs?RA=187.5&DEC=-59.7&SR=0.05&VERB=%d" % v for v in (1, 2, 3)] + [
            "/scs?RA=187.5&DEC=-59.7&SR=0",
            "/scs?RA=187.5&DEC=-59.7&SR=0.5&MAXREC=3",
            "/scs?RA=187.5&DEC=-59.7&SR=9",
            "/scs?RA=%3Cx%3E&DEC=-59.7&SR=0.1",
            "/star?ID=5828183", "/stars?ID=100-120", "/zone?Z=1&MAXREC=10",
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for path in paths:
                with self.subTest(path):
                    status, ctype, body = self.server.get(path)
                    self.assertEqual(status, 200)
                    self.assertTrue(ctype.startswith("text/xml"))
                    name = os.path.join(tmp, "answer.xml")
                    with open(name, "wb") as f:
                        f.write(body)
                    report = io.StringIO()
                    validate(name, output=report)
                    problems = [line for line in report.getvalue().splitlines()
                                if ": W" in line or ": E" in line]
                    for line in problems:
                        self.assertTrue("W06" in line and any(u in line for u in allowed), line)
                    parse(name)
                    if XMLLINT:
                        # The schema of VOTable 1.4 itself, as astropy ships it.
                        import astropy.io.votable
                        schema = os.path.join(os.path.dirname(astropy.io.votable.__file__), "data",
                                              "VOTable.v1.4.xsd")
                        run = subprocess.run([XMLLINT, "--noout", "--schema", schema, name],
                                             capture_output=True, text=True)
                        self.assertEqual(run.returncode, 0, run.stderr)

    def test_metadata_query_returns_the_columns_and_no_rows(self):
        status, _, body = self.server.get("/scs?RA=187.5&DEC=-59.7&SR=0")
        self.assertEqual(status, 200)
        text = body.decode()
        for ucd in ("ID_MAIN", "POS_EQ_RA_MAIN", "POS_EQ_DEC_MAIN"):
            self.assertIn('ucd="%s"' % ucd, text)
        self.assertNotIn("<TR>", text)

    def test_csv_and_text_answers_match_the_listing(self):
        ra, dec, sr = 187.5, -59.7, 0.05
        want = self.expected(ra, dec, sr)
        status, ctype, body = self.server.get("/scs?RA=%r&DEC=%r&SR=%r&FORMAT=csv" % (ra, dec, sr))
        self.assertEqual((status, ctype.split(";")[0]), (200, "text/csv"))
        rows = list(csv.DictReader(io.StringIO(body.decode())))
        self.assertEqual([int(r["number"]) for r in rows], want)
        status, ctype, body = self.server.get("/scs?RA=%r&DEC=%r&SR=%r&FORMAT=text" % (ra, dec, sr))
        listing = subprocess.run(
            [os.path.join(os.environ["VORN_BIN_DIR"], "vorn"), "-R", self.catalogue, "-m", str(CAP),
             "-rd", repr(sr), "-c", "187.5000000 -59.7000000"],
            check=True, capture_output=True, text=True).stdout
        self.assertEqual(body.decode(), listing)


if __name__ == "__main__":
    unittest.main()
