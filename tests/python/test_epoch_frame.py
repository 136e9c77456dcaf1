"""Positions at another epoch and centres in other frames: the module's
answer equals the command line's --epoch and --frame answer, field for field
and row for row."""

import numpy as np
import pytest
from astropy.time import Time

from conftest import assert_same_rows, run_vorn

# (module call, command-line options). The centres are the dense cloud near
# RA 80, Dec -70.25 given in each frame (galactic 281.1136 -33.0924, FK4
# 80.1244 -70.2981, ecliptic 310.3555 -84.8008), and a star over the pole;
# the epochs lie before and after the catalogue's own.
CASES = [
    ("epoch 2016", dict(ra=80.0, dec=-70.25, radius=0.2, epoch=2016.0, max_records=1000),
     ["--epoch", "2016", "-rd", "0.2", "-m", "1000", "-c", "80 -70.25"]),
    ("epoch as text", dict(ra=0.0, dec=-89.9, radius=0.2, epoch="J1950.5"),
     ["--epoch", "J1950.5", "-rd", "0.2", "-c", "0 -89.9"]),
    ("epoch as a Time", dict(ra=81.0, dec=-70.2, radius=0.1, epoch=Time("J2100.25")),
     ["--epoch", "2100.25", "-rd", "0.1", "-c", "81 -70.2"]),
    ("galactic", dict(ra=281.1136, dec=-33.0924, radius=0.1, frame="galactic", max_records=1000),
     ["--frame", "galactic", "-rd", "0.1", "-m", "1000", "-c", "281.1136 -33.0924"]),
    ("fk4", dict(ra=80.1244, dec=-70.2981, radius=0.1, frame="FK4"),
     ["--frame", "fk4", "-rd", "0.1", "-c", "80.1244 -70.2981"]),
    ("ecliptic at 2016", dict(ra=310.3555, dec=-84.8008, radius=0.1, frame="ecliptic", epoch=2016),
     ["--frame", "ecliptic", "--epoch", "2016", "-rd", "0.1", "-c", "310.3555 -84.8008"]),
]


@pytest.mark.parametrize("name,call,options", CASES, ids=[c[0] for c in CASES])
def test_cone_equals_command_line(cat, root, name, call, options):
    table = cat.cone(**call)
    rows, summaries = run_vorn(root, "-e", "mix", *options)
    assert len(rows) > 0, name
    assert_same_rows(table, rows, label=name)
    words = summaries[0].replace("(", " ").split()
    matches = int(words[5] if table.meta["truncated"] else words[1])
    assert matches == table.meta["matches"]


def test_epoch_is_forgotten_by_the_next_call(cat):
    # Stars of the dense cloud, which all move: at 2016 each stands elsewhere
    # and carries the epoch 2016; the next call without an epoch answers the
    # mean positions again.
    numbers = np.asarray(cat.cone(80.0, -70.25, 0.05)["number"][:5])
    mean = cat.stars(numbers)
    moved = cat.stars(numbers, epoch=2016.0)
    again = cat.stars(numbers)
    assert list(moved["number"]) == list(numbers)
    assert set(np.asarray(moved["epoch"])) == {2016.0}
    moving = (mean["pm_ra"] != 0) | (mean["pm_dec"] != 0)
    assert np.any(moving)
    assert np.all((moved["ra"] != mean["ra"]) | (moved["dec"] != mean["dec"]) | ~moving)
    assert np.array_equal(np.asarray(again["ra"]), np.asarray(mean["ra"]))
    assert np.array_equal(np.asarray(again["epoch"]), np.asarray(mean["epoch"]))


def test_cones_in_galactic_at_an_epoch_equal_the_command_line_batch(cat, root):
    lon = np.array([281.1136, 280.9763])
    lat = np.array([-33.0924, -32.7704])
    table = cat.cones(lon, lat, radius=0.1, frame="galactic", epoch=2016)
    lines = "".join(f"{a} {b}\n" for a, b in zip(lon, lat))
    rows, _ = run_vorn(root, "-e", "mi", "-rd", "0.1", "--frame", "galactic", "--epoch", "2016", stdin=lines)
    assert len(rows) > 0
    assert_same_rows(table, rows, with_target=True)


def test_star_at_an_epoch_equals_command_line(cat, root):
    number = int(cat.cone(80.0, -70.25, 0.05)["number"][0])
    table = cat.star(number, epoch=2016)
    rows, _ = run_vorn(root, "-e", "mi", "--epoch", "2016", "-i", str(number))
    assert_same_rows(table, rows)
