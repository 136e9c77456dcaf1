"""Arguments from Python turned into the engine's settings and targets: angles
in degrees (or astropy quantities and coordinates), limits in the units of the
table's columns, sort keys by column name."""

import math
import numbers
from collections.abc import Mapping

import numpy as np
from astropy import units as u

from . import _vorn

INT32_MAX = 2147483647
STAR_NUMBER_MAX = INT32_MAX
ZONES = 169

# Field letter of each column name; the letters themselves are accepted too.
FIELD_OF_COLUMN = {
    "dist": "r", "number": "i", "x": "x", "y": "y", "ra": "a", "dec": "d",
    "mag": "m", "epoch": "e", "nobs": "o", "ncat": "c", "pm_total": "p",
}
FIELDS = "rixyadmeocp"

# Per field letter: the unit of its column (a limit given as a Quantity is
# converted to it), the engine's scale from its option unit to the record's,
# and the column value of one record unit when that differs from the option
# unit (dist, x and y are shown in arcsec but limited in degrees and radians
# on the command line); and the open ends used for a missing bound.
_FIELD_UNITS = {
    "r": (u.arcsec, 3600000.0, 1000.0, (0.0, 648000.0)),
    "i": (None, 1.0, None, (0, STAR_NUMBER_MAX)),
    "x": (u.arcsec, 206264806.24709636, 1000.0, (-1.0e6, 1.0e6)),
    "y": (u.arcsec, 206264806.24709636, 1000.0, (-1.0e6, 1.0e6)),
    "a": (u.deg, 3600000.0, None, (0.0, 360.0)),
    "d": (u.deg, 3600000.0, None, (-90.0, 90.0)),
    "m": (u.mag, 100.0, None, (-327.68, 327.67)),
    "e": (u.yr, 1000.0, None, (-2.0e6, 2.0e6)),
    "o": (None, 1.0, None, (0, 255)),
    "c": (None, 1.0, None, (0, 255)),
    "p": (u.mas / u.yr, 10.0, None, (0.0, 2.0e8)),
}


def _without_unit(value, name):
    """An angular Quantity in degrees; anything else as it is."""
    if isinstance(value, u.Quantity):
        try:
            return value.to_value(u.deg)
        except u.UnitsError:
            raise ValueError(f"{name}: {value} is not an angle") from None
    return value


def degrees(value, name):
    """A finite angle in degrees from a number or an angular Quantity."""
    value = _without_unit(value, name)
    if not isinstance(value, numbers.Real) and not (isinstance(value, np.ndarray) and value.ndim == 0):
        raise ValueError(f"{name}: {value!r} is not a number of degrees")
    value = float(value)
    if not math.isfinite(value):
        raise ValueError(f"{name}: {value} is not a finite angle")
    return value


def degree_array(value, name):
    """A one-dimensional array of finite angles in degrees."""
    try:
        array = np.atleast_1d(np.asarray(_without_unit(value, name), dtype=np.float64))
    except (TypeError, ValueError):
        raise ValueError(f"{name}: not an array of degrees") from None
    if array.ndim != 1:
        raise ValueError(f"{name}: must be one-dimensional")
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{name}: every angle must be finite")
    return np.ascontiguousarray(array)


def _is_coordinate(value):
    return hasattr(value, "icrs") and hasattr(value, "frame")


FRAMES = ("icrs", "fk5", "fk4", "galactic", "ecliptic")


def frame_name(frame):
    """The frame centres are given in, as --frame names it (None: ICRS)."""
    if frame is None:
        return "icrs"
    if not isinstance(frame, str) or not _vorn.is_frame(frame):
        raise ValueError(f"frame {frame!r}: one of {', '.join(FRAMES)}")
    return frame.lower()


def epoch_year(epoch):
    """The Julian year of `epoch` (a number, a text such as "J2016.5", or an
    astropy Time), or None for each star's mean epoch."""
    if epoch is None:
        return None
    if hasattr(epoch, "jyear"):
        epoch = epoch.jyear
    if isinstance(epoch, str):
        year = _vorn.parse_epoch(epoch.strip())
    elif isinstance(epoch, bool):
        year = None
    else:
        try:
            year = float(epoch)
        except (TypeError, ValueError):
            year = None
    if year is None or not 0.0 <= year <= 9999.999:
        raise ValueError(f"epoch {epoch!r}: a Julian year 0..9999.999 such as 2016.0 or 'J2016.0'")
    return year


def _coordinate_parts(ra, dec, frame):
    """(ra, dec) from two angles or arrays, or from one SkyCoord turned into ICRS."""
    if _is_coordinate(ra):
        if dec is not None:
            raise ValueError("give either a SkyCoord or ra and dec, not both")
        if frame != "icrs":
            raise ValueError(f"frame {frame!r}: a SkyCoord carries its own frame")
        icrs = ra.icrs
        return icrs.ra, icrs.dec
    if dec is None:
        raise ValueError("dec is missing")
    return ra, dec


def centre(ra, dec, frame="icrs"):
    """(ra, dec) in ICRS degrees of one centre given in `frame`."""
    ra, dec = _coordinate_parts(ra, dec, frame)
    ra_deg, dec_deg = degrees(ra, "ra"), degrees(dec, "dec")
    if frame != "icrs":
        ra_arr, dec_arr = _vorn.to_icrs(frame, [ra_deg], [dec_deg])
        ra_deg, dec_deg = float(ra_arr[0]), float(dec_arr[0])
    return ra_deg, dec_deg


def centres(ra, dec, frame="icrs"):
    """Arrays of ICRS degrees of many centres given in `frame`."""
    ra, dec = _coordinate_parts(ra, dec, frame)
    ra_deg, dec_deg = degree_array(ra, "ra"), degree_array(dec, "dec")
    if ra_deg.shape != dec_deg.shape:
        raise ValueError(f"ra and dec differ in length ({ra_deg.size} and {dec_deg.size})")
    if frame != "icrs":
        ra_deg, dec_deg = _vorn.to_icrs(frame, ra_deg, dec_deg)
    return ra_deg, dec_deg


def star_number(value, name="number"):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise ValueError(f"{name}: {value!r} is not a whole star number")
    value = int(value)
    if not 1 <= value <= STAR_NUMBER_MAX:
        raise ValueError(f"{name}: {value} is not a star number (1 upwards)")
    return value


def star_numbers(values):
    array = np.atleast_1d(np.asarray(values))
    if array.ndim != 1 or (array.size and not np.issubdtype(array.dtype, np.integer)):
        raise ValueError("numbers: must be a one-dimensional array of whole star numbers")
    if array.size and (array.min() < 1 or array.max() > STAR_NUMBER_MAX):
        raise ValueError("numbers: every star number must be 1 or more")
    return np.ascontiguousarray(array, dtype=np.int32)


def zone_number(value):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral) or not 1 <= value <= ZONES:
        raise ValueError(f"zone: {value!r} is not a zone number 1..{ZONES}")
    return int(value)


def _radius(radius):
    if isinstance(radius, (tuple, list)):
        if len(radius) != 2:
            raise ValueError("radius: give one angle, or (inner, outer) for a ring")
        lo, hi = degrees(radius[0], "radius"), degrees(radius[1], "radius")
    else:
        lo, hi = 0.0, degrees(radius, "radius")
    if not 0.0 <= lo <= hi or hi <= 0.0:
        raise ValueError(f"radius: {radius!r} is not a positive radius (or 0 <= inner <= outer)")
    return lo, hi


def _box(box):
    if isinstance(box, (tuple, list)):
        if len(box) != 2:
            raise ValueError("box: give one size, or (width, height)")
        width, height = degrees(box[0], "box"), degrees(box[1], "box")
    else:
        width = height = degrees(box, "box")
    if width <= 0.0 or height <= 0.0:
        raise ValueError(f"box: {box!r} is not a positive size")
    return width, height


def field_letter(key, what):
    if isinstance(key, str):
        if key in FIELD_OF_COLUMN:
            return FIELD_OF_COLUMN[key]
        if len(key) == 1 and key in FIELDS:
            return key
    names = ", ".join(FIELD_OF_COLUMN)
    raise ValueError(f"{what}: {key!r} names no field (columns {names}, or letters {FIELDS})")


def _option_value(value, letter, end):
    """A bound in the column's unit as the engine's -l value of the field."""
    unit, scale, record_per_column, open_ends = _FIELD_UNITS[letter]
    if value is None:
        value = open_ends[end]
    elif hasattr(value, "jyear") and letter == "e":
        value = float(value.jyear)
    elif isinstance(value, u.Quantity):
        if unit is None:
            raise ValueError(f"limits: field {letter!r} takes plain numbers, not {value}")
        try:
            value = value.to_value(unit)
        except u.UnitsError:
            raise ValueError(f"limits: {value} cannot be turned into {unit}") from None
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real) or not math.isfinite(value):
        raise ValueError(f"limits: {value!r} is not a finite number")
    value = float(value)
    if record_per_column is None:
        return value
    # The column shows arcsec but the engine takes degrees or radians and
    # truncates value * scale to whole mas: find the option value whose
    # product truncates to the mas that the arcsec give.
    want = math.trunc(value * record_per_column)
    option = want / scale
    step = math.inf if want >= 0 else -math.inf
    while math.trunc(option * scale) != want:
        option = math.nextafter(option, step)
    return option


def _limits(limits):
    if limits is None:
        return []
    if not isinstance(limits, Mapping):
        raise ValueError("limits: give a mapping such as {'mag': (10, 12)}")
    out = []
    for key, bounds in limits.items():
        letter = field_letter(key, "limits")
        if isinstance(bounds, (tuple, list)):
            if len(bounds) != 2:
                raise ValueError(f"limits[{key!r}]: give (min, max), with None for an open end")
            lo, hi = bounds
        else:
            lo = hi = bounds
        out.append((letter, _option_value(lo, letter, 0), _option_value(hi, letter, 1)))
    return out


def _sort(sort):
    if sort is None:
        return ""
    keys = [sort] if isinstance(sort, str) else list(sort)
    text = ""
    for key in keys:
        if not isinstance(key, str) or not key:
            raise ValueError(f"sort: {key!r} is not a column name")
        sign = ""
        if key[0] in "+-":
            sign, key = key[0], key[1:]
        text += sign + field_letter(key, "sort")
    return text


def _max_records(n, default):
    if n is None:
        return default
    if isinstance(n, (bool, np.bool_)) or not isinstance(n, numbers.Integral) or not 1 <= n <= INT32_MAX:
        raise ValueError(f"max_records: {n!r} is not a count 1..{INT32_MAX}")
    return int(n)


def settings(kind, *, radius=None, box=None, limits=None, sort=None, max_records=None, default_max=100,
             epoch=None):
    s = _vorn.Settings()
    year = epoch_year(epoch)
    if year is not None:
        s.at_epoch, s.epoch_year = True, year
    if radius is not None:
        s.radius_lo, s.radius_hi = _radius(radius)
    if box is not None:
        s.box_width, s.box_height = _box(box)
    for letter, lo, hi in _limits(limits):
        s.add_limit(letter, lo, hi)
    s.sort = _sort(sort)
    s.max_records = _max_records(max_records, default_max)
    s.kind = kind
    return s
