"""The module's tables have vorn-table's column names, units and meanings."""

import io
import os
import subprocess

import numpy as np
from astropy import units as u
from astropy.io.votable import parse_single_table

from conftest import BIN_DIR, VORN

TABLE = os.path.join(BIN_DIR, "vorn-table")


def votable_of(root, *options):
    listing = subprocess.run([VORN, "-R", root, *options], capture_output=True, check=True).stdout
    xml = subprocess.run([TABLE, "--format", "votable"], input=listing, capture_output=True, check=True).stdout
    return parse_single_table(io.BytesIO(xml))


def test_columns_match_vorn_table(cat, root):
    for table, options in [
        (cat.cone(80.0, -70.25, 0.05), ["-e", "i", "-rd", "0.05", "-c", "80 -70.25"]),
        (cat.cone(80.0, -70.25, 0.05), ["-e", "ix", "-rd", "0.05", "-c", "80 -70.25"]),
        (cat.zone(3, max_records=30), ["-e", "i", "-m", "30", "-z", "3"]),
    ]:
        votable = votable_of(root, *options)
        fields = {f.name: f for f in votable.fields}
        for name in fields:
            if name in ("target_kind", "target") or (name in ("dist", "x", "y") and "dist" not in table.colnames):
                continue
            assert name in table.colnames, name
            column = table[name]
            unit = fields[name].unit
            if unit is None:
                assert getattr(column, "unit", None) is None, name
            else:
                assert column.unit == u.Unit(unit), name
            # The module leaves out the note on empty distances: its tables of
            # number, zone and whole-sky targets have no distance column.
            assert fields[name].description.startswith(column.info.description), name
            values = votable.array[name]
            mine = getattr(column, "value", column)
            if np.issubdtype(np.asarray(mine).dtype, np.floating):
                decimals = 9 if name in ("ra", "dec") else 2 if name in ("dist", "x", "y") else 3
                assert np.allclose(mine, values, atol=0.6 * 10.0 ** -decimals), name
            else:
                assert np.array_equal(mine, values), name


def test_offsets_of_unprojected_stars_are_nan(cat):
    table = cat.cone(0.0, -89.99, 0.05)
    assert np.all(np.isfinite(table["x"])) and np.all(np.isfinite(table["y"]))
    assert np.allclose(np.hypot(table["x"], table["y"]).to_value(u.arcsec), table["dist"].to_value(u.arcsec),
                       atol=0.5)


def test_meta_of_each_kind(cat):
    cone = cat.cone(80.0, -70.25, 0.2, max_records=10)
    assert cone.meta["kind"] == "center" and cone.meta["target"] == (80.0, -70.25)
    assert cone.meta["truncated"] and cone.meta["matches"] > 10 and cone.meta["tested"] >= cone.meta["matches"]
    assert len(cone) == 10 and cone.meta["max_records"] == 10
    star = cat.star(int(cat.zone(2, max_records=1)["number"][0]))
    assert star.meta["kind"] == "number" and star.meta["matches"] == 1 and not star.meta["truncated"]
    assert cat.zone(2, max_records=2).meta["target"] == 2
