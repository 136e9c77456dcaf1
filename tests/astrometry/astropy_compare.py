#!/usr/bin/env python3
"""Checks vorn's astrometry against astropy, which computes every reference
value here at test time.

Usage: astropy_compare.py PROBE

PROBE answers request lines (see probe/astro_probe.cpp). Stars moved to other
epochs must agree with SkyCoord.apply_space_motion within 0.05 mas. astropy
moves stars through space with eraStarpm, which needs a distance: it is given
a parallax that keeps each star's speed near 30 m/s, at which the routine's
light-time and relativistic terms (which vanish with zero parallax) stay far
below 0.001 mas. Without one astropy lets eraPmsafe choose a parallax that
puts the star at 1% of the speed of light; for motions of up to 300 mas/yr
away from the poles that must still agree within 2 mas;
centres
turned from each frame into ICRS and back with transform_to within 1 mas, FK4
within 2 mas (astropy turns FK4 into FK5 with a 3x3 position matrix, ERFA with
the 6x6 matrix of the IAU's FK4 to FK5 conversion; they differ by some 1.4 mas
everywhere on the sky)."""
import itertools
import subprocess
import sys
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import (FK4, FK5, ICRS, BarycentricMeanEcliptic,
                                 Distance, Galactic, SkyCoord)
from astropy.time import Time

MAS_PER_DEG = 3.6e6
MAS_PER_RAD = MAS_PER_DEG * 180.0 / np.pi

FRAMES = {
    "icrs": (ICRS(), 1.0),
    "fk5": (FK5(equinox="J2000"), 1.0),
    "fk4": (FK4(equinox="B1950", obstime="B1950"), 2.0),
    "galactic": (Galactic(), 1.0),
    "ecliptic": (BarycentricMeanEcliptic(equinox="J2000"), 1.0),
}


def separation_mas(ra1, dec1, ra2, dec2):
    a = SkyCoord(ra=ra1 * u.deg, dec=dec1 * u.deg)
    b = SkyCoord(ra=ra2 * u.deg, dec=dec2 * u.deg)
    return a.separation(b).to_value(u.deg) * MAS_PER_DEG


def ask(probe, requests):
    text = "".join(line + "\n" for line in requests)
    done = subprocess.run([probe], input=text, capture_output=True, text=True, check=True)
    values = np.array([[float(x) for x in line.split()] for line in done.stdout.splitlines()])
    if len(values) != len(requests):
        sys.exit(f"probe answered {len(values)} of {len(requests)} requests")
    return values[:, 0], values[:, 1]


def stars():
    """Extreme motions (up to the largest a chunk's escape table can hold),
    positions at both poles, on both sides of RA 0 and elsewhere, catalogue
    epochs 1998.0 to 2000.05."""
    positions = [(0.0, -89.9999), (180.0, -89.99999), (359.9999999, -89.9), (0.0000001, -45.0),
                 (359.9999, -5.5), (0.0002, -60.0), (123.456, -30.0), (271.0, 89.9999),
                 (45.0, 0.0), (300.0, -88.0)]
    motions = [(204.7, -204.7), (-204.7, 204.7), (0.0, 204.7), (-204.7, 0.0), (0.1, -0.1),
               (10358.0, 10277.0), (-8000.0, -3000.0), (0.0, -9999.9)]
    epochs = [1998.0, 1999.123, 2000.05]
    for (ra, dec), (pmra, pmdec), t0 in zip(itertools.cycle(positions), motions * 3, itertools.cycle(epochs)):
        yield ra, dec, pmra, pmdec, t0
    for (ra, dec), (pmra, pmdec) in itertools.product(positions, motions[:4]):
        yield ra, dec, pmra, pmdec, 1998.5


def astropy_moved(cases, parallax):
    """apply_space_motion for each case; parallax(pmra, pmdec) in arcsec, or
    None for a star without one."""
    moved = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for (ra, dec, pmra, pmdec, t0), t in cases:
            extra = {}
            if parallax is not None:
                extra["distance"] = Distance(parallax=parallax(pmra, pmdec) * u.arcsec)
            c = SkyCoord(ra=ra * u.deg, dec=dec * u.deg, pm_ra_cosdec=pmra * u.mas / u.yr,
                         pm_dec=pmdec * u.mas / u.yr, obstime=Time(t0, format="jyear"), **extra)
            m = c.apply_space_motion(new_obstime=Time(t, format="jyear"))
            moved.append((m.ra.deg, m.dec.deg))
    return (np.array(v) for v in zip(*moved))


def stand_in_parallax(pmra, pmdec):
    """A parallax (arcsec) at which eraStarpm moves the star at some 30 m/s."""
    return max(3.26e7 * np.hypot(pmra, pmdec) / MAS_PER_RAD, 5e-7)


def check_motion(probe):
    targets = [1900.0, 1950.5, 1998.0, 2016.0, 2025.3, 2100.0]
    cases = [(s, t) for s in stars() for t in targets]
    got_ra, got_dec = ask(probe, [f"move {s[0]!r} {s[1]!r} {s[2]!r} {s[3]!r} {s[4]!r} {tt!r}"
                                  for s, tt in cases])
    want_ra, want_dec = astropy_moved(cases, stand_in_parallax)
    off = separation_mas(got_ra, got_dec, want_ra, want_dec)
    worst = int(np.argmax(off))
    print(f"motion: {len(cases)} stars and epochs, worst {off[worst]:.6f} mas at {cases[worst]}")

    # Without a parallax astropy lets eraPmsafe choose one, at which the
    # result wanders with the last bits of the input (docs/astrometry.md); for
    # the motions the records hold directly, away from the poles, it still
    # agrees.
    plain = [c for c in cases if np.hypot(c[0][2], c[0][3]) <= 204.7 * 1.5 and abs(c[0][1]) < 89.0]
    got_ra, got_dec = ask(probe, [f"move {s[0]!r} {s[1]!r} {s[2]!r} {s[3]!r} {s[4]!r} {tt!r}"
                                  for s, tt in plain])
    want_ra, want_dec = astropy_moved(plain, None)
    off_plain = separation_mas(got_ra, got_dec, want_ra, want_dec).max()
    print(f"motion without parallax: {len(plain)} stars and epochs, worst {off_plain:.6f} mas")
    return off[worst] <= 0.05 and off_plain <= 2.0


def grid(frame):
    lats = [-90.0, -89.5, -60.0, -30.0, -5.5, 0.0, 30.0, 60.0, 89.5, 90.0]
    lons = [0.0, 0.0001, 45.0, 123.4, 180.0, 266.4, 359.9999]
    return [(lo, la) for lo in lons for la in lats]


def check_frames(probe):
    ok = True
    for name, (frame, tolerance) in FRAMES.items():
        points = grid(name)
        lon = np.array([p[0] for p in points])
        lat = np.array([p[1] for p in points])
        got_ra, got_dec = ask(probe, [f"toicrs {name} {lo!r} {la!r}" for lo, la in points])
        want = SkyCoord(lon * u.deg, lat * u.deg, frame=frame).transform_to(ICRS())
        to_icrs = separation_mas(got_ra, got_dec, want.ra.deg, want.dec.deg).max()

        got_lon, got_lat = ask(probe, [f"fromicrs {name} {lo!r} {la!r}" for lo, la in points])
        want = SkyCoord(ra=lon * u.deg, dec=lat * u.deg, frame=ICRS()).transform_to(frame)
        sph = want.represent_as("unitspherical")
        from_icrs = separation_mas(got_lon, got_lat, sph.lon.deg, sph.lat.deg).max()
        print(f"{name}: {len(points)} centres, worst {to_icrs:.6f} mas into ICRS, "
              f"{from_icrs:.6f} mas out of it (allowed {tolerance} mas)")
        ok = ok and to_icrs <= tolerance and from_icrs <= tolerance
    return ok


def main():
    probe = sys.argv[1]
    ok = check_motion(probe)
    ok = check_frames(probe) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
