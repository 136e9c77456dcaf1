"""The columns of an answer: names, units and descriptions as vorn-table gives
them, and the step from the engine's integer units to a table."""

import numpy as np
from astropy import units as u
from astropy.table import QTable

# name: (unit, description, dtype). The engine's collecting sink hands each
# column over in this unit and type: every float is one integer of the record
# divided once by its unit (3600000 mas to the degree, 100, 1000, 10), so the
# record's value is recovered exactly by multiplying back and rounding.
COLUMNS = {
    "number": (None, "VORN1 star number", np.int32),
    "ra": (u.deg, "Right ascension (ICRS) at the mean epoch", np.float64),
    "dec": (u.deg, "Declination (ICRS) at the mean epoch", np.float64),
    "sig_ra": (u.mas, "Mean error of RA*cos(Dec)", np.int32),
    "sig_dec": (u.mas, "Mean error of Dec", np.int32),
    "mag": (u.mag, "Magnitude, bandpass 579-642 nm (between V and R)", np.float64),
    "nobs": (None, "Number of observations (images) used for the position", np.int32),
    "epoch": (u.yr, "Mean epoch of the position, Julian year", np.float64),
    "pm_ra": (u.mas / u.yr, "Proper motion in RA*cos(Dec)", np.float64),
    "pm_dec": (u.mas / u.yr, "Proper motion in Dec", np.float64),
    "sig_pm_ra": (u.mas / u.yr, "Mean error of pm_ra", np.float64),
    "sig_pm_dec": (u.mas / u.yr, "Mean error of pm_dec", np.float64),
    "ncat": (None, "Number of catalogue positions used for the proper motion", np.int32),
    "dist": (u.arcsec, "Distance from the target centre", np.float64),
    "x": (u.arcsec, "Tangent-plane projection towards East about the target centre", np.float64),
    "y": (u.arcsec, "Tangent-plane projection towards North about the target centre", np.float64),
}
CENTRE_ONLY = ("dist", "x", "y")
TARGET_DESCRIPTION = "Index of the target this star answers, in the order the targets were given"


def make_table(raw, centre, with_target, meta):
    """A QTable from the engine's columns; `centre` adds dist, x and y, and
    `with_target` the index of the target of each row. The arrays made here
    become the table's columns without another copy."""
    names, columns, descriptions = [], [], []
    if with_target:
        names.append("target")
        columns.append(raw["target"])
        descriptions.append(TARGET_DESCRIPTION)
    for name, (unit, description, _dtype) in COLUMNS.items():
        if name in CENTRE_ONLY and not centre:
            continue
        values = raw[name]
        names.append(name)
        columns.append(u.Quantity(values, unit, dtype=values.dtype, copy=False) if unit is not None else values)
        descriptions.append(description)
    table = QTable(columns, names=names, meta=meta, copy=False)
    for name, description in zip(names, descriptions):
        table[name].info.description = description
    return table
