"""A target list spread over a Dask cluster: one task per partition, each
worker opening the catalogue from a folder that every worker sees.

    import dask.dataframe as dd, vorn.dask
    targets = dd.read_parquet("targets/")            # columns ra, dec in degrees
    matches = vorn.dask.crossmatch(targets, radius=2 / 3600, root="/shared/vorn")
    matches.to_parquet("matches/")
"""

import threading

import numpy as np
import pandas as pd

from ._catalogue import Catalogue
from ._columns import COLUMNS

_opened = threading.local()


def _catalogue(root):
    """One Catalogue per worker thread and folder, kept for the tasks that follow."""
    cats = getattr(_opened, "cats", None)
    if cats is None:
        cats = _opened.cats = {}
    if root not in cats:
        cats[root] = Catalogue(root)
    return cats[root]


def _empty(index_dtype):
    frame = {"target": pd.Series(dtype=index_dtype)}
    for name, (_unit, _description, dtype) in COLUMNS.items():
        frame[name] = pd.Series(dtype=dtype)
    return pd.DataFrame(frame)


def match_partition(part, *, radius, root, ra="ra", dec="dec", **options):
    """The matches of one pandas partition: the columns of Catalogue.cones, and
    `target`, the index label of the target row each star answers."""
    if len(part) == 0:
        return _empty(part.index.dtype)
    table = _catalogue(root).cones(part[ra].to_numpy(dtype=np.float64), part[dec].to_numpy(dtype=np.float64),
                                   radius, **options)
    frame = {"target": part.index.to_numpy()[np.asarray(table["target"])]}
    for name in COLUMNS:
        column = table[name]
        frame[name] = np.asarray(getattr(column, "value", column))
    return pd.DataFrame(frame)


def crossmatch(targets, radius, root, *, ra="ra", dec="dec", **options):
    """The stars of the catalogue in `root` around every row of `targets` (a
    Dask or pandas DataFrame with columns `ra` and `dec` in degrees), as a
    Dask DataFrame: one row per match, `target` holding the index label of its
    target row, then the columns of Catalogue.cones in their units as plain
    numbers (degrees, mas, mag, years, mas/yr, arcsec). `radius` and the other
    options (box, limits, sort, max_records) are those of Catalogue.cones and
    hold for every target. Nothing is read until the result is computed."""
    import dask.dataframe as dd

    if isinstance(targets, pd.DataFrame):
        targets = dd.from_pandas(targets, npartitions=1)
    elif not isinstance(targets, dd.DataFrame):
        raise ValueError("targets: give a Dask or pandas DataFrame")
    for column in (ra, dec):
        if column not in targets.columns:
            raise ValueError(f"targets: no column {column!r}")
    # The folder is checked here, once, so that a wrong path fails at once
    # rather than in every task.
    Catalogue(root)
    meta = _empty(targets.index.dtype)
    return targets.map_partitions(match_partition, radius=radius, root=root, ra=ra, dec=dec, meta=meta,
                                  **options)
