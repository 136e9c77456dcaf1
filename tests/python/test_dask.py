"""The cross-match of a target list on a cluster of two worker processes
equals the answer of one process."""

import numpy as np
import pandas as pd
import pytest

import vorn.dask

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
dd = pytest.importorskip("dask.dataframe")


def target_list():
    rng = np.random.default_rng(7)
    ra = np.concatenate([rng.uniform(79.5, 80.5, 30), rng.uniform(0, 360, 10)])
    dec = np.concatenate([rng.uniform(-70.4, -70.1, 30), rng.uniform(-89.9, -88.6, 10)])
    # An index that is neither 0..n-1 nor sorted, to show which label a match carries.
    return pd.DataFrame({"ra": ra, "dec": dec}, index=np.arange(1000, 1000 - 40 * 3, -3))


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0") as lc:
        with distributed.Client(lc) as c:
            yield c


def test_crossmatch_on_two_workers_equals_one_process(cat, root, client):
    targets = target_list()
    frame = dd.from_pandas(targets, npartitions=4, sort=False)
    matches = vorn.dask.crossmatch(frame, 0.05, root, max_records=500)
    assert matches.npartitions == 4
    got = matches.compute()
    workers = client.run(lambda: 1)
    assert len(workers) == 2

    alone = cat.cones(targets["ra"].to_numpy(), targets["dec"].to_numpy(), 0.05, max_records=500)
    assert len(got) == len(alone) > 0
    assert np.array_equal(got["target"].to_numpy(), targets.index.to_numpy()[np.asarray(alone["target"])])
    for name in vorn.COLUMNS:
        column = alone[name]
        assert np.array_equal(got[name].to_numpy(), np.asarray(getattr(column, "value", column)),
                              equal_nan=True), name


def test_crossmatch_takes_pandas_and_empty_answers(cat, root, client):
    targets = pd.DataFrame({"ra": [80.0, 0.0], "dec": [-70.25, -89.9]})
    got = vorn.dask.crossmatch(targets, 0.02, root).compute()
    alone = cat.cones(targets["ra"], targets["dec"], 0.02)
    assert len(got) == len(alone) > 0
    assert np.array_equal(got["number"].to_numpy(), np.asarray(alone["number"]))
    empty = vorn.dask.crossmatch(targets, 0.02, root, limits={"mag": (40, 50)}).compute()
    assert len(empty) == 0 and list(empty.columns) == list(got.columns)


def test_crossmatch_refuses_bad_input_at_once(root, tmp_path):
    with pytest.raises(ValueError):
        vorn.dask.crossmatch(pd.DataFrame({"x": [1.0]}), 0.01, root)
    with pytest.raises(vorn.CatalogueError):
        vorn.dask.crossmatch(pd.DataFrame({"ra": [1.0], "dec": [-89.0]}), 0.01, str(tmp_path))
