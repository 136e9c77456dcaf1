"""The columns of an answer: names, units and descriptions as vorn-table gives
them, and the step from the engine's integer units to a table."""

import numpy as np
from astropy import units as u
from astropy.table import QTable

MAS_PER_DEG = 3600000
SPD_OF_EQUATOR = 324000000  # 90 degrees in mas
NOT_PROJECTED = -999999999  # x and y of a star that has no projection

# name: (unit, description, raw column, divisor, dtype). The divisor turns
# the record's fixed unit into the column's: exact for every value a record
# can hold, since each column is one integer divided once.
COLUMNS = {
    "number": (None, "VORN1 star number", "number", None, np.int32),
    "ra": (u.deg, "Right ascension (ICRS) at the mean epoch", "ra", MAS_PER_DEG, np.float64),
    "dec": (u.deg, "Declination (ICRS) at the mean epoch", "spd", MAS_PER_DEG, np.float64),
    "sig_ra": (u.mas, "Mean error of RA*cos(Dec)", "sig_ra", None, np.int32),
    "sig_dec": (u.mas, "Mean error of Dec", "sig_dec", None, np.int32),
    "mag": (u.mag, "Magnitude, bandpass 579-642 nm (between V and R)", "mag", 100, np.float64),
    "nobs": (None, "Number of observations (images) used for the position", "nobs", None, np.int32),
    "epoch": (u.yr, "Mean epoch of the position, Julian year", "epoch", 1000, np.float64),
    "pm_ra": (u.mas / u.yr, "Proper motion in RA*cos(Dec)", "pm_ra", 10, np.float64),
    "pm_dec": (u.mas / u.yr, "Proper motion in Dec", "pm_dec", 10, np.float64),
    "sig_pm_ra": (u.mas / u.yr, "Mean error of pm_ra", "sig_pm_ra", 10, np.float64),
    "sig_pm_dec": (u.mas / u.yr, "Mean error of pm_dec", "sig_pm_dec", 10, np.float64),
    "ncat": (None, "Number of catalogue positions used for the proper motion", "ncat", None, np.int32),
    "dist": (u.arcsec, "Distance from the target centre", "dist", 1000, np.float64),
    "x": (u.arcsec, "Tangent-plane projection towards East about the target centre", "x", 1000, np.float64),
    "y": (u.arcsec, "Tangent-plane projection towards North about the target centre", "y", 1000, np.float64),
}
CENTRE_ONLY = ("dist", "x", "y")
TARGET_DESCRIPTION = "Index of the target this star answers, in the order the targets were given"


def _values(raw, name):
    unit, _, source, divisor, dtype = COLUMNS[name]
    column = raw[source]
    if name == "dec":
        return (column.astype(np.int64) - SPD_OF_EQUATOR) / MAS_PER_DEG
    if name in ("x", "y"):
        values = column / 1000.0
        values[column == NOT_PROJECTED] = np.nan
        return values
    if divisor is None:
        return column.astype(dtype)
    return column / float(divisor)


def make_table(raw, centre, with_target, meta):
    """A QTable from the engine's columns; `centre` adds dist, x and y, and
    `with_target` the index of the target of each row. The arrays made here
    become the table's columns without another copy."""
    names, columns, descriptions = [], [], []
    if with_target:
        names.append("target")
        columns.append(raw["target"].astype(np.int32))
        descriptions.append(TARGET_DESCRIPTION)
    for name, (unit, description, *_rest) in COLUMNS.items():
        if name in CENTRE_ONLY and not centre:
            continue
        values = _values(raw, name)
        names.append(name)
        columns.append(u.Quantity(values, unit, dtype=values.dtype, copy=False) if unit is not None else values)
        descriptions.append(description)
    table = QTable(columns, names=names, meta=meta, copy=False)
    for name, description in zip(names, descriptions):
        table[name].info.description = description
    return table
