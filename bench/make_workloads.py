#!/usr/bin/env python3
"""Writes the fixed, seeded workloads of bench/run.sh.

usage: make_workloads.py VORN_EXE OUTDIR

cones.txt    1000 centre targets in decimal degrees, each up to 0.1 degree
             from a star picked at random from the catalogue, so that the
             cones hold about as many stars as the catalogue's average
             around its stars (about 300 at the default radius)
numbers.txt  1000 star numbers picked at random from 1 to 27425433

The star positions come from the tool itself (one `-i N -e m` run per picked
star), so the script needs nothing but a catalogue the tool can read.
"""
import math
import os
import random
import subprocess
import sys

CATALOGUE_STARS = 27425433
TARGETS = 1000
MAX_OFFSET_DEG = 0.1
MAS_PER_DEG = 3600000.0


def star_position(vorn, number):
    """RA and Dec (degrees) of one star, read from its mas record line."""
    out = subprocess.run([vorn, "-e", "m", "-i", str(number)], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if not line.startswith("#"):
            ra_mas, spd_mas = int(line[0:10]), int(line[10:20])
            return ra_mas / MAS_PER_DEG, spd_mas / MAS_PER_DEG - 90.0
    raise RuntimeError(f"star {number}: no record line in {out!r}")


def cone_centres(vorn, rng):
    centres = []
    for _ in range(TARGETS):
        ra, dec = star_position(vorn, rng.randint(1, CATALOGUE_STARS))
        # A point up to 0.1 degree away, in a random direction.
        angle = rng.uniform(0.0, 2.0 * math.pi)
        offset = MAX_OFFSET_DEG * math.sqrt(rng.random())
        dec2 = max(-89.999, min(89.999, dec + offset * math.sin(angle)))
        ra2 = (ra + offset * math.cos(angle) / math.cos(math.radians(dec2))) % 360.0
        centres.append(f"{ra2:.6f} {dec2:+.6f}")
    return centres


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    vorn, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    rng = random.Random(20261212)
    numbers = [str(rng.randint(1, CATALOGUE_STARS)) for _ in range(TARGETS)]
    with open(os.path.join(outdir, "numbers.txt"), "w") as f:
        f.write("\n".join(numbers) + "\n")
    with open(os.path.join(outdir, "cones.txt"), "w") as f:
        f.write("\n".join(cone_centres(vorn, rng)) + "\n")


if __name__ == "__main__":
    main()
