"""Fixtures of the Python module's tests: a small generated catalogue, and the
command line's answer to a target, read from its mas listing (here only: the
module itself never formats or parses text)."""

import os
import subprocess

import numpy as np
import pytest

BIN_DIR = os.environ.get("VORN_BIN_DIR", "")
VORN = os.path.join(BIN_DIR, "vorn")
MKCAT = os.path.join(BIN_DIR, "vorn-mkcat")

# The three polar zones (RA wraps within one cone; the pole is inside the
# first zone), a zone with an empty stretch at its start, the zone through the
# dense cloud near RA 80, Dec -70, where cones are truncated, and the zone of
# the README's example.
ZONES = "1-3,12,40,61"


@pytest.fixture(scope="session")
def root(tmp_path_factory):
    folder = tmp_path_factory.mktemp("catalogue")
    subprocess.run([MKCAT, "-q", "-z", ZONES, "-L", "2", str(folder)], check=True)
    return str(folder)


@pytest.fixture(scope="session")
def cat(root):
    import vorn

    return vorn.Catalogue(root)


def run_vorn(root, *args, stdin=None):
    """The records of a `vorn -e mix` or `-e mi` run: one dict of integer
    fields (the record's units) per record line, and the summary lines."""
    done = subprocess.run([VORN, "-R", root, *args], input=stdin, capture_output=True, text=True)
    # 74: the run met a zone file missing from the partial test catalogue
    # (a whole-sky walk, or number targets from the input, which go on to the
    # end of the catalogue); what it listed before is the answer compared.
    assert done.returncode in (0, 74), done.stderr
    return parse_listing(done.stdout)


def _tenths(text):
    return int(round(float(text) * 10))


def parse_listing(text):
    """Record lines of a mas listing with the number column (flags m and i,
    and x for offsets): the values as the record's integers, except the
    distance and offsets, which the listing rounds to 0.01 arcsec."""
    rows, summaries, target = [], [], -1
    for line in text.splitlines():
        if line.startswith("#Center") or line.startswith("#VORN"):
            target += 1
            continue
        if line.startswith("#--- ") or line.startswith("#+++"):
            summaries.append(line)
            continue
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        row = {
            "target": target, "number": int(fields[0]), "ra": int(fields[1]), "spd": int(fields[2]),
            "sig_ra": int(fields[3]), "sig_dec": int(fields[4]), "mag": int(round(float(fields[5]) * 100)),
            "nobs": int(fields[6]), "epoch": int(round(float(fields[7]) * 1000)),
            "pm_ra": _tenths(fields[8]), "pm_dec": _tenths(fields[9]), "sig_pm_ra": _tenths(fields[10]),
            "sig_pm_dec": _tenths(fields[11]), "ncat": int(fields[12]),
        }
        rest = fields[13:]
        if rest:
            assert rest[0] == ";", line
            values = [int(round(float(v) * 100)) for v in rest[1:]]
            if len(values) == 1:
                row["dist"] = values[0]
            else:
                row["x"], row["y"] = values
        rows.append(row)
    return rows, summaries


def centi_arcsec(mas):
    """A distance or offset in mas as the listing rounds it: to 0.01 arcsec,
    a remainder of 5 mas or more going away from zero."""
    mas = np.asarray(mas, dtype=np.int64)
    return np.sign(mas) * ((np.abs(mas) + 5) // 10)


def table_rows(table):
    """The rows of a module table in the record's integer units, the
    distance and offsets rounded as the listing rounds them."""
    n = len(table)
    out = {
        "number": np.asarray(table["number"]),
        "ra": np.rint(table["ra"].to_value("deg") * 3600000).astype(np.int64),
        "spd": np.rint((table["dec"].to_value("deg") + 90.0) * 3600000).astype(np.int64),
        "sig_ra": np.asarray(table["sig_ra"].to_value("mas")).astype(np.int64),
        "sig_dec": np.asarray(table["sig_dec"].to_value("mas")).astype(np.int64),
        "mag": np.rint(table["mag"].to_value("mag") * 100).astype(np.int64),
        "nobs": np.asarray(table["nobs"]),
        "epoch": np.rint(table["epoch"].to_value("yr") * 1000).astype(np.int64),
    }
    for name in ("pm_ra", "pm_dec", "sig_pm_ra", "sig_pm_dec"):
        out[name] = np.rint(table[name].to_value("mas/yr") * 10).astype(np.int64)
    out["ncat"] = np.asarray(table["ncat"])
    for name in ("dist", "x", "y"):
        if name in table.colnames:
            out[name] = centi_arcsec(np.rint(table[name].to_value("arcsec") * 1000))
    if "target" in table.colnames:
        out["target"] = np.asarray(table["target"])
    return [{k: int(v[i]) for k, v in out.items()} for i in range(n)]


def assert_same_rows(table, cli_rows, with_target=False, label=""):
    """Field for field, row for row; the CLI rows give the fields compared."""
    mine = table_rows(table)
    assert len(mine) == len(cli_rows), label
    for i, (a, b) in enumerate(zip(mine, cli_rows)):
        expected = {k: v for k, v in b.items() if k != "target" or with_target}
        got = {k: a[k] for k in expected}
        assert got == expected, f"{label} row {i}"
