"""Bad arguments raise ValueError, unusable catalogues CatalogueError; nothing
is printed and the interpreter goes on."""

import os
import shutil

import numpy as np
import pytest
from astropy import units as u
from astropy.coordinates import SkyCoord

import vorn

BAD_CALLS = [
    ("ra not a number", lambda c: c.cone("ten", -70.0)),
    ("dec missing", lambda c: c.cone(80.0)),
    ("ra not finite", lambda c: c.cone(float("nan"), -70.0)),
    ("ra not an angle", lambda c: c.cone(80 * u.m, -70.0)),
    ("negative radius", lambda c: c.cone(80.0, -70.0, -1.0)),
    ("ring inside out", lambda c: c.cone(80.0, -70.0, (0.2, 0.1))),
    ("radius beyond 45 degrees", lambda c: c.cone(80.0, -70.0, 50.0)),
    ("box of no size", lambda c: c.cone(80.0, -70.0, box=0.0)),
    ("unknown limit field", lambda c: c.cone(80.0, -70.0, limits={"colour": (1, 2)})),
    ("sigma has no limit row", lambda c: c.cone(80.0, -70.0, limits={"s": (1, 2)})),
    ("limits not a mapping", lambda c: c.cone(80.0, -70.0, limits=[("mag", 1, 2)])),
    ("limit of three values", lambda c: c.cone(80.0, -70.0, limits={"mag": (1, 2, 3)})),
    ("limit in a wrong unit", lambda c: c.cone(80.0, -70.0, limits={"mag": (1 * u.m, 2 * u.m)})),
    ("unknown sort column", lambda c: c.cone(80.0, -70.0, sort="colour")),
    ("empty sort", lambda c: c.cone(80.0, -70.0, sort="-")),
    ("no records", lambda c: c.cone(80.0, -70.0, max_records=0)),
    ("records not whole", lambda c: c.cone(80.0, -70.0, max_records=2.5)),
    ("unknown frame", lambda c: c.cone(80.0, -70.0, frame="supergalactic")),
    ("frame not a name", lambda c: c.cone(80.0, -70.0, frame=3)),
    ("frame besides a SkyCoord", lambda c: c.cone(SkyCoord(80.0 * u.deg, -70.0 * u.deg), frame="fk5")),
    ("epoch beyond 9999.999", lambda c: c.cone(80.0, -70.0, epoch=10000.0)),
    ("epoch before year 0", lambda c: c.cone(80.0, -70.0, epoch=-1.0)),
    ("epoch not a year", lambda c: c.cone(80.0, -70.0, epoch="J20x6")),
    ("epoch not finite", lambda c: c.cone(80.0, -70.0, epoch=float("nan"))),
    ("epoch a truth value", lambda c: c.star(1, epoch=True)),
    ("centres of two lengths", lambda c: c.cones([1.0, 2.0], [-70.0], 0.1)),
    ("centres in two dimensions", lambda c: c.cones([[1.0]], [[-70.0]], 0.1)),
    ("star number 0", lambda c: c.star(0)),
    ("star number not whole", lambda c: c.star(1.5)),
    ("star numbers not whole", lambda c: c.stars([1.5, 2])),
    ("range backwards", lambda c: c.range(10, 5)),
    ("zone 0", lambda c: c.zone(0)),
    ("zone 170", lambda c: c.zone(170)),
    ("rows 0", lambda c: next(c.iter_whole(rows=0))),
]


@pytest.mark.parametrize("name,call", BAD_CALLS, ids=[b[0] for b in BAD_CALLS])
def test_bad_arguments_raise_value_error(cat, capfd, name, call):
    with pytest.raises(ValueError):
        call(cat)
    assert capfd.readouterr() == ("", "")
    assert len(cat.cone(80.0, -70.25, 0.02)) > 0


def test_catalogue_folder_checked_at_once(tmp_path, monkeypatch):
    with pytest.raises(vorn.CatalogueError, match="not a folder"):
        vorn.Catalogue(tmp_path / "nowhere")
    with pytest.raises(vorn.CatalogueError, match="no zone file"):
        vorn.Catalogue(tmp_path)
    monkeypatch.delenv("VORNroot", raising=False)
    with pytest.raises(vorn.CatalogueError, match="VORNroot"):
        vorn.Catalogue()


def test_catalogue_from_environment(root, monkeypatch):
    monkeypatch.setenv("VORNroot", root)
    assert vorn.Catalogue().root == root


def test_missing_zone_is_a_catalogue_error(cat, capfd):
    with pytest.raises(vorn.CatalogueError):
        cat.zone(100)
    assert capfd.readouterr() == ("", "")
    assert len(cat.zone(1, max_records=5)) == 5


def _damaged_copy(root, tmp_path, zone, damage):
    copy = tmp_path / "damaged"
    shutil.copytree(root, copy)
    path = copy / f"z{zone:03d}.bin"
    data = bytearray(path.read_bytes())
    damage(data)
    path.write_bytes(bytes(data))
    return str(copy)


def test_damaged_zone_header_raises_catalogue_error(root, tmp_path, capfd):
    def wreck_header(data):
        data[0:64] = b"\xff" * 64

    cat = vorn.Catalogue(_damaged_copy(root, tmp_path, 40, wreck_header))
    with pytest.raises(vorn.CatalogueError, match="z040"):
        cat.zone(40)
    assert capfd.readouterr() == ("", "")
    # The other zones of the same catalogue still answer.
    assert len(cat.cone(0.0, -89.9, 0.2)) > 0


def test_truncated_zone_file_raises_or_warns(root, tmp_path, capfd):
    def cut(data):
        del data[len(data) // 2:]

    cat = vorn.Catalogue(_damaged_copy(root, tmp_path, 40, cut))
    try:
        with pytest.warns(vorn.CatalogueWarning):
            table = cat.zone(40, max_records=10_000_000)
    except vorn.CatalogueError:
        table = None
    if table is not None:
        assert table.meta["messages"]
        assert len(table) < len(vorn.Catalogue(root).zone(40, max_records=10_000_000))
    assert capfd.readouterr() == ("", "")


def test_iter_whole_is_stopped_by_a_damaged_catalogue_cleanly(root, tmp_path):
    def wreck_header(data):
        data[0:64] = b"\xff" * 64

    cat = vorn.Catalogue(_damaged_copy(root, tmp_path, 1, wreck_header))
    with pytest.raises((vorn.CatalogueError,)):
        for _ in cat.iter_whole(rows=1000):
            pass
    assert np.all(np.asarray(cat.zone(2, max_records=3)["number"]) > 0)
