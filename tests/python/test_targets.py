"""Every target kind answered by the module equals the command line's answer,
field for field and row for row."""

import numpy as np
import pytest
from astropy import units as u
from astropy.coordinates import SkyCoord

import vorn
from conftest import assert_same_rows, run_vorn

# (module call, command-line options). Centres lie in the generated zones:
# over the pole, across RA 0, at the edge of the empty start of zone 12 and in
# the dense cloud of zone 40, where the default 100 records truncate the
# answer; every cone stays inside the generated zones.
CONES = [
    ("pole", dict(ra=0.0, dec=-89.9, radius=0.2), ["-rd", "0.2", "-c", "0 -89.9"]),
    ("ra zero", dict(ra=359.95, dec=-89.2, radius=0.1), ["-rd", "0.1", "-c", "359.95 -89.2"]),
    ("default radius", dict(ra=81.0, dec=-70.2), ["-c", "81 -70.2"]),
    ("truncated", dict(ra=80.0, dec=-70.25, radius=0.2, max_records=50),
     ["-rd", "0.2", "-m", "50", "-c", "80 -70.25"]),
    ("sorted by mag", dict(ra=80.0, dec=-70.25, radius=0.2, sort="mag", max_records=20),
     ["-rd", "0.2", "-s", "m", "-m", "20", "-c", "80 -70.25"]),
    ("sorted descending", dict(ra=80.0, dec=-70.25, radius=0.2, sort="-dist", max_records=30),
     ["-rd", "0.2", "-s", "-r", "-m", "30", "-c", "80 -70.25"]),
    ("limits by name", dict(ra=80.0, dec=-70.25, radius=0.2, limits={"mag": (12, 14.5), "nobs": (3, None)},
                            max_records=1000),
     ["-rd", "0.2", "-lm", "12,14.5", "-lo", "3,255", "-m", "1000", "-c", "80 -70.25"]),
    ("limits by letter", dict(ra=80.0, dec=-70.25, radius=0.2, limits={"e": (1998.5, 1999.2), "p": (0, 5)},
                              max_records=1000),
     ["-rd", "0.2", "-le", "1998.5,1999.2", "-lp", "0,5", "-m", "1000", "-c", "80 -70.25"]),
    ("box", dict(ra=80.0, dec=-70.25, box=(0.3, 0.2), max_records=1000),
     ["-bd", "0.3,0.2", "-m", "1000", "-c", "80 -70.25"]),
    ("edge of an empty stretch", dict(ra=14.0, dec=-84.25, radius=0.2), ["-rd", "0.2", "-c", "14 -84.25"]),
    ("ring", dict(ra=80.0, dec=-70.25, radius=(0.05, 0.1), limits={"dist": (180, None)}, max_records=1000),
     ["-rd", "0.05,0.1", "-lr", "0.05,180", "-m", "1000", "-c", "80 -70.25"]),
    ("nothing passes", dict(ra=80.0, dec=-70.25, radius=0.1, limits={"mag": (40, 50)}),
     ["-rd", "0.1", "-lm", "40,50", "-c", "80 -70.25"]),
]


@pytest.mark.parametrize("name,call,options", CONES, ids=[c[0] for c in CONES])
@pytest.mark.parametrize("offsets", [False, True], ids=["dist", "xy"])
def test_cone_equals_command_line(cat, root, name, call, options, offsets):
    table = cat.cone(**call)
    rows, summaries = run_vorn(root, "-e", "mix" if offsets else "mi", *options)
    assert_same_rows(table, rows)
    assert len(summaries) == 1
    words = summaries[0].replace("(", " ").split()
    if table.meta["truncated"]:
        assert summaries[0].startswith("#+++Truncated")
        assert int(words[5]) == table.meta["matches"] and int(words[7]) == table.meta["tested"]
    else:
        assert int(words[1]) == table.meta["matches"] and int(words[3]) == table.meta["tested"]


def test_cone_accepts_quantities_and_coordinates(cat):
    plain = cat.cone(80.0, -70.25, 0.05)
    quantity = cat.cone(80.0 * u.deg, -70.25 * u.deg, 3 * u.arcmin)
    coord = cat.cone(SkyCoord(80.0 * u.deg, -70.25 * u.deg), radius=180 * u.arcsec)
    galactic = cat.cone(SkyCoord(80.0 * u.deg, -70.25 * u.deg).galactic, radius=0.05)
    for other in (quantity, coord, galactic):
        assert list(other["number"]) == list(plain["number"])
    assert len(plain) > 0


def test_cones_equal_each_centre_alone(cat):
    ra = np.array([80.0, 359.95, 14.0, 81.0, 0.0])
    dec = np.array([-70.25, -89.2, -84.25, -70.2, -89.9])
    together = cat.cones(ra, dec, radius=0.1, max_records=40)
    assert together.meta["matches"].shape == (5,)
    for i in range(len(ra)):
        alone = cat.cone(ra[i], dec[i], radius=0.1, max_records=40)
        part = together[together["target"] == i]
        assert list(part["number"]) == list(alone["number"])
        assert np.array_equal(part["dist"], alone["dist"])
        assert together.meta["matches"][i] == alone.meta["matches"]
        assert together.meta["tested"][i] == alone.meta["tested"]
        assert together.meta["truncated"][i] == alone.meta["truncated"]


def test_cones_equal_the_command_line_batch(cat, root):
    ra = [80.0, 359.95, 14.0, 81.0]
    dec = [-70.25, -89.2, -84.25, -70.2]
    table = cat.cones(ra, dec, radius=0.1)
    lines = "".join(f"{a} {d:+}\n" for a, d in zip(ra, dec))
    rows, _ = run_vorn(root, "-e", "mi", "-rd", "0.1", stdin=lines)
    assert_same_rows(table, rows, with_target=True)


def test_star_stars_range_and_zone_equal_command_line(cat, root):
    # The first numbers of zones 1 and 2 and one beyond zone 1's end.
    first = cat.zone(1, max_records=1)["number"][0]
    second = cat.zone(2, max_records=1)["number"][0]
    cases = [
        (cat.star(first), ["-i", str(first)]),
        (cat.star(second + 5), ["-i", str(second + 5)]),
        (cat.range(first, first + 40), ["-i", f"{first}-{first + 40}"]),
        (cat.range(second - 3, second + 3), ["-i", f"{second - 3}-{second + 3}"]),
        (cat.range(first, first + 500, sort="-mag", max_records=25),
         ["-s", "-m", "-m", "25", "-i", f"{first}-{first + 500}"]),
        (cat.range(first, first + 500, limits={"mag": (None, 13)}),
         ["-lm", ",13", "-i", f"{first}-{first + 500}"]),
        (cat.zone(2, max_records=100000), ["-m", "100000", "-z", "2"]),
        (cat.zone(40, sort="pm_total", max_records=50), ["-s", "p", "-m", "50", "-z", "40"]),
        (cat.zone(12, limits={"ra": (350, 10)}, max_records=100000),
         ["-la", "350,10", "-m", "100000", "-z", "12"]),
    ]
    for table, options in cases:
        rows, _ = run_vorn(root, "-e", "mi", *options)
        assert len(rows) > 0, options
        assert_same_rows(table, rows, label=" ".join(options))
        assert "dist" not in table.colnames


def test_stars_in_the_order_given(cat, root):
    first = int(cat.zone(3, max_records=1)["number"][0])
    numbers = np.array([first + 7, first, first + 7, first + 2])
    table = cat.stars(numbers)
    assert list(table["number"]) == list(numbers)
    assert list(table["target"]) == [0, 1, 2, 3]
    lines = "".join(f"{n}\n" for n in numbers)
    rows, _ = run_vorn(root, "-e", "mi", "-i", stdin=lines)
    assert_same_rows(table, rows, with_target=True)


def whole_until_fault(cat, **options):
    """The tables of a whole-sky walk of the generated catalogue, which ends,
    as -whole does, at its first missing zone file (4): the rows read before
    it come out, then the fault."""
    tables = []
    with pytest.raises(vorn.CatalogueError, match="z004"):
        for table in cat.iter_whole(**options):
            tables.append(table)
    return tables


def test_iter_whole_covers_every_star_once(cat):
    tables = whole_until_fault(cat, rows=5_000)
    assert all(len(t) == 5_000 for t in tables[:-1])
    assert [t.meta["block"] for t in tables] == list(range(len(tables)))
    numbers = np.concatenate([np.asarray(t["number"]) for t in tables])
    zones = np.concatenate([np.asarray(cat.zone(z, max_records=10_000_000)["number"]) for z in (1, 2, 3)])
    assert np.array_equal(numbers, zones)
    assert np.array_equal(numbers, np.arange(1, len(numbers) + 1))


def test_iter_whole_equals_command_line_with_limits(cat, root):
    tables = whole_until_fault(cat, rows=7, limits={"mag": (10, 11)})
    rows, _ = run_vorn(root, "-e", "mi", "-lm", "10,11", "-whole")
    from astropy.table import vstack

    assert_same_rows(vstack(tables, metadata_conflicts="silent"), rows)
    assert all(len(t) == 7 for t in tables[:-1])


def test_iter_whole_sorted_and_truncated(cat, root):
    tables = whole_until_fault(cat, rows=10, sort="mag", max_records=35)
    rows, _ = run_vorn(root, "-e", "mi", "-whole", "-s", "m", "-m", "35")
    from astropy.table import vstack

    assert_same_rows(vstack(tables, metadata_conflicts="silent"), rows)


def test_iter_whole_stopped_early_leaves_the_catalogue_usable(cat):
    walk = cat.iter_whole(rows=10)
    first = next(walk)
    walk.close()
    assert len(first) == 10
    assert len(cat.cone(80.0, -70.25, 0.05)) > 0
