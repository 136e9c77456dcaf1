#!/usr/bin/env python3
"""Reads vorn-table's CSV, TSV and VOTable output back with astropy and
checks every cell against the listing it came from.

Usage: table_roundtrip.py VORN_TABLE LISTING...

The listing is read here on its own terms (fixed columns, then blank
separated values), independently of vorn-table. Positions must come back in
degrees close enough that the printed integer (1e-7 degree, 0.1 ms of time or
1 mas) is recovered exactly; every other number must come back as the
nearest double to its printed text. Exits 0 when all agree, else 1 with a
line per difference.
"""

import io
import math
import subprocess
import sys
import warnings
from fractions import Fraction

import numpy as np
from astropy.io import ascii as astropy_ascii
from astropy.io.votable import parse as parse_votable
from astropy.table import Table

VALUE_NAMES = ["sig_ra", "sig_dec", "mag", "nobs", "epoch", "pm_ra", "pm_dec",
               "sig_pm_ra", "sig_pm_dec", "ncat"]
INTEGER_NAMES = {"number", "sig_ra", "sig_dec", "nobs", "ncat", "ra_mas", "spd_mas"}
TEXT_NAMES = ["target_kind", "target", "ra_hms", "dec_dms"]
# Width of the position label span, by notation, with and without the number column.
NOTATION_BY_WIDTH = {22: "degrees", 21: "degrees", 26: "sexagesimal", 25: "sexagesimal",
                     20: "mas", 19: "mas"}
POSITION_WIDTH = {"degrees": 11, "sexagesimal": 13, "mas": 10}
TARGET_LABELS = [("#Center: ", "center"), ("#VORN Zone ", "zone"), ("#VORN (whole)", "whole"),
                 ("#VORN ", "number")]


def read_layout(header):
    number = header.startswith("#1VORN")
    lead = 9 if number else 1
    width = header.index(" +/- +/- VOmag") - lead
    return number, NOTATION_BY_WIDTH[width], 'x(")' in header


def position_steps(notation, ra_text, dec_text):
    """The printed integers of the position and their steps per degree."""
    if notation == "degrees":
        return (int(ra_text.replace(".", "")), 10**7,
                int(dec_text.replace(".", "")), 10**7)
    if notation == "sexagesimal":
        h, m, s = ra_text.split(":")
        ra = (int(h) * 3600 + int(m) * 60) * 10000 + int(s.replace(".", ""))
        d, dm, ds = dec_text[1:].split(":")
        dec = (int(d) * 3600 + int(dm) * 60) * 1000 + int(ds.replace(".", ""))
        return ra, 2400000, -dec if dec_text[0] == "-" else dec, 3600000
    return int(ra_text), 3600000, int(dec_text) - 324000000, 3600000


def read_listing(text):
    """Rows as dictionaries of expected values, and the count of metadata lines."""
    rows, meta = [], 0
    layout = None
    kind, target = "", ""
    for line in text.split("\n"):
        while line.startswith("----Give "):
            line = line[line.index(": ") + 2:]
        if not line.strip():
            continue
        if "VOmag" in line and line.startswith("#"):
            layout = read_layout(line)
            continue
        label = next((l for l in TARGET_LABELS if line.startswith(l[0])), None)
        if label:
            kind = label[1]
            target = line[len("#VORN "):] if kind == "whole" else line[len(label[0]):]
            continue
        if not (line[0].isdigit() or line[0] == " "):
            meta += 1
            continue
        number, notation, xy = layout
        row = {"target_kind": kind, "target": target}
        if number:
            row["number"] = line[:8]
            line = line[9:]
        width = POSITION_WIDTH[notation]
        ra_text, dec_text = line[:width], line[width:2 * width]
        row["position"] = position_steps(notation, ra_text.strip(), dec_text.strip())
        if notation == "sexagesimal":
            row["ra_hms"], row["dec_dms"] = ra_text, dec_text
        if notation == "mas":
            row["ra_mas"], row["spd_mas"] = ra_text, dec_text
        tokens = line[2 * width:].split()
        row.update(zip(VALUE_NAMES, tokens[:10]))
        distance_names = ["x", "y"] if xy else ["dist"]
        row.update(zip(distance_names, tokens[11:] or [None] * len(distance_names)))
        rows.append(row)
    return rows, meta


def missing(value):
    return value is np.ma.masked or (isinstance(value, float) and math.isnan(value))


def compare(rows, table, label, problems):
    if len(table) != len(rows):
        problems.append(f"{label}: {len(table)} rows, listing has {len(rows)}")
        return
    for i, (row, got) in enumerate(zip(rows, table)):
        where = f"{label} row {i + 1}"
        ra, ra_steps, dec, dec_steps = row["position"]
        for name, printed, steps in (("ra", ra, ra_steps), ("dec", dec, dec_steps)):
            recovered = round(Fraction(float(got[name])) * steps)
            if recovered != printed:
                problems.append(f"{where}: {name} {got[name]!r} gives {recovered}, printed {printed}")
        for name, expected in row.items():
            if name == "position" or name not in table.colnames:
                continue
            value = got[name]
            if expected is None:
                if not missing(value):
                    problems.append(f"{where}: {name} is {value!r}, expected no value")
            elif name in TEXT_NAMES:
                if str(value) != expected:
                    problems.append(f"{where}: {name} is {value!r}, expected {expected!r}")
            elif name in INTEGER_NAMES:
                if missing(value) or int(value) != int(expected):
                    problems.append(f"{where}: {name} is {value!r}, expected {expected}")
            elif missing(value) or float(value) != float(expected):
                problems.append(f"{where}: {name} is {value!r}, expected {expected}")


def run_table(vorn_table, listing, *args):
    result = subprocess.run([vorn_table, *args], input=listing, capture_output=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"vorn-table {' '.join(args)} failed: {result.stderr.decode()}")
    return result.stdout


# Text columns stay text: a target such as "12345" would otherwise be read as a number.
TEXT_CONVERTERS = {n: [astropy_ascii.convert_numpy(str)] for n in TEXT_NAMES}


def check_listing(vorn_table, path, problems):
    listing = open(path, "rb").read()
    rows, meta_count = read_listing(listing.decode("utf-8"))
    for extra in ([], ["--comments", "--original"]):
        keep = bool(extra)
        for fmt, astropy_format in (("csv", "ascii.csv"), ("tsv", "ascii.tab"),
                                    ("votable", None)):
            label = f"{path} {fmt} {' '.join(extra)}".strip()
            data = run_table(vorn_table, listing, "--format", fmt, *extra)
            if fmt == "votable":
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    votable = parse_votable(io.BytesIO(data), verify="exception")
                resource_table = votable.get_first_table()
                table = resource_table.to_table(use_names_over_ids=True)
                infos = len(resource_table.infos)
                if infos != (meta_count if keep else 0):
                    problems.append(f"{label}: {infos} INFO elements for {meta_count} lines")
                units = {f.name: str(f.unit) for f in resource_table.fields}
                if units.get("ra") != "deg" or units.get("pm_ra") != "mas / yr":
                    problems.append(f"{label}: units {units}")
            else:
                table = Table.read(io.BytesIO(data), format=astropy_format, comment="#",
                                   converters=TEXT_CONVERTERS)
            compare(rows, table, label, problems)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    problems = []
    for path in sys.argv[2:]:
        check_listing(sys.argv[1], path, problems)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{len(sys.argv) - 2} listings read back in 3 formats: all values agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
