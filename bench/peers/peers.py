#!/usr/bin/env python3
"""The parts of bench/peers/run.sh that are easier in Python.

usage:
  peers.py workloads STARS_DB OUTDIR     cones.txt and numbers.txt from the loaded stars
  peers.py scripts OUTDIR                the SQL of each job for each peer, from the workloads
  peers.py check JOB VORN_ANSWER PEER_ANSWER...
                                         exit 1 unless every peer names the stars vorn names
  peers.py ratios JSON...                the table of medians, one hyperfine export per job

The workloads are drawn (seeded) from the stars that were loaded, so that a
small catalogue (vorn-mkcat -z) gets cones and numbers that hit its stars.
Every peer measures distance as the tool does: the squared chord between the
unit vectors of the star and of the centre, against the squared chord of the
radius, on positions taken from the same integer milliarcseconds; the index
(an R*Tree box, a pgSphere circle) only narrows the rows to test.
"""
import json
import math
import os
import random
import sqlite3
import sys

TARGETS = 1000
RADIUS_DEG = 0.125           # the tool's default radius
MAX_OFFSET_DEG = 0.1         # a cone's centre lies this close to a star, at most
DEG_TO_RAD = 0.017453292519943295
MAS_PER_DEG = 3600000.0
SEED = 20261213
BOX_MARGIN_DEG = 1e-6        # the R*Tree holds 32-bit floats; the exact test decides


def unit_vector(ra_deg, dec_deg):
    a, d = ra_deg * DEG_TO_RAD, dec_deg * DEG_TO_RAD
    cos_d = math.cos(d)
    return cos_d * math.cos(a), cos_d * math.sin(a), math.sin(d)


def workloads(db_path, outdir):
    db = sqlite3.connect(db_path)
    lo, hi = db.execute("SELECT min(id), max(id) FROM star").fetchone()
    rng = random.Random(SEED)

    def random_star():
        while True:
            row = db.execute("SELECT id, ra, dec FROM star WHERE id = ?", (rng.randint(lo, hi),)).fetchone()
            if row is not None:
                return row

    numbers = [random_star()[0] for _ in range(TARGETS)]
    centres = []
    for _ in range(TARGETS):
        _, ra, dec = random_star()
        angle = rng.uniform(0.0, 2.0 * math.pi)
        offset = MAX_OFFSET_DEG * math.sqrt(rng.random())
        dec2 = max(-89.999, min(89.999, dec + offset * math.sin(angle)))
        ra2 = (ra + offset * math.cos(angle) / math.cos(math.radians(dec2))) % 360.0
        centres.append(f"{ra2:.6f} {dec2:+.6f}")
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "numbers.txt"), "w") as f:
        f.write("".join(f"{n}\n" for n in numbers))
    with open(os.path.join(outdir, "cones.txt"), "w") as f:
        f.write("".join(f"{c}\n" for c in centres))


def read_lines(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def cone_parts(ra, dec):
    """The centre's unit vector, the squared chord of the radius, and the
    boxes (ra_lo, ra_hi, dec_lo, dec_hi) in degrees that hold the circle."""
    chord = 2.0 * math.sin(RADIUS_DEG / 2.0 * DEG_TO_RAD)
    dec_lo, dec_hi = dec - RADIUS_DEG - BOX_MARGIN_DEG, dec + RADIUS_DEG + BOX_MARGIN_DEG
    m, k = math.sin(RADIUS_DEG * DEG_TO_RAD), math.cos(dec * DEG_TO_RAD)
    if m >= k or dec_lo <= -90.0 or dec_hi >= 90.0:
        boxes = [(0.0, 360.0, dec_lo, dec_hi)]
    else:
        half = math.degrees(math.asin(m / k)) + BOX_MARGIN_DEG
        lo, hi = ra - half, ra + half
        if lo < 0.0:
            boxes = [(0.0, hi, dec_lo, dec_hi), (lo + 360.0, 360.0, dec_lo, dec_hi)]
        elif hi >= 360.0:
            boxes = [(lo, 360.0, dec_lo, dec_hi), (0.0, hi - 360.0, dec_lo, dec_hi)]
        else:
            boxes = [(lo, hi, dec_lo, dec_hi)]
    return unit_vector(ra, dec), chord * chord, boxes


def chord_test(v, t):
    x0, y0, z0 = (repr(c) for c in v)
    return f"(x - {x0})*(x - {x0}) + (y - {y0})*(y - {y0}) + (z - {z0})*(z - {z0}) <= {t!r}"


def sqlite_cone(k, ra, dec):
    v, t, boxes = cone_parts(ra, dec)
    inside = " OR ".join(f"(b.ra_lo <= {b[1]!r} AND b.ra_hi >= {b[0]!r} AND b.dec_lo <= {b[3]!r} AND "
                         f"b.dec_hi >= {b[2]!r})" for b in boxes)
    return (f"SELECT {k}, s.id, s.ra, s.dec FROM star_box b JOIN star s ON s.id = b.id "
            f"WHERE ({inside}) AND {chord_test(v, t)};\n")


def postgres_cone(k, ra, dec):
    v, t, _ = cone_parts(ra, dec)
    # pgSphere's own test carries a tolerance; the chord test is the exact one.
    circle = f"scircle(spoint({ra * DEG_TO_RAD!r}, {dec * DEG_TO_RAD!r}), {(RADIUS_DEG + BOX_MARGIN_DEG) * DEG_TO_RAD!r})"
    return f"SELECT {k}, id, ra, dec FROM star WHERE pos <@ {circle} AND {chord_test(v, t)};\n"


def scripts(outdir):
    centres = [tuple(float(x) for x in line.split()) for line in read_lines(os.path.join(outdir, "cones.txt"))]
    numbers = [int(line) for line in read_lines(os.path.join(outdir, "numbers.txt"))]
    by_number = "".join(f"SELECT id, ra, dec FROM star WHERE id = {n};\n" for n in numbers)
    whole = "SELECT id, ra, dec FROM star;\n"
    files = {
        "cones.sqlite.sql": "".join(sqlite_cone(k, ra, dec) for k, (ra, dec) in enumerate(centres)),
        "cones.postgres.sql": "".join(postgres_cone(k, ra, dec) for k, (ra, dec) in enumerate(centres)),
        "numbers.sqlite.sql": by_number,
        "numbers.postgres.sql": by_number,
        "whole.sqlite.sql": whole,
        # Without a fetch count psql holds the whole result in memory first.
        "whole.postgres.sql": "\\set FETCH_COUNT 100000\n" + whole,
    }
    for name, text in files.items():
        with open(os.path.join(outdir, name), "w") as f:
            f.write(text)


def vorn_stars(path, job):
    """(target, star number) of each record line; targets count from 0."""
    target = -1
    with open(path) as f:
        for line in f:
            if line.startswith("#Center:") or line.startswith("#VORN "):
                target += 1
            elif not line.startswith("#"):
                yield (target if job == "cones" else 0), int(line[:8])


def peer_stars(path, job):
    with open(path) as f:
        for line in f:
            fields = line.split("|")
            if job == "cones":
                yield int(fields[0]), int(fields[1])
            else:
                yield 0, int(fields[0])


def tally(job, vorn_answer, peer_answer):
    """How many (target, star) pairs vorn and the peer hold apart: vorn's
    count up, the peer's down. The whole-sky answers are tallied in a byte
    per star number, where a dictionary of 27 million entries would not fit."""
    if job == "cones":
        counts = {}
        for key in vorn_stars(vorn_answer, job):
            counts[key] = counts.get(key, 0) + 1
        for key in peer_stars(peer_answer, job):
            counts[key] = counts.get(key, 0) - 1
        return {key: n for key, n in counts.items() if n != 0}
    counts = bytearray(32 * 1024 * 1024)
    for _, n in vorn_stars(vorn_answer, job):
        counts[n] = (counts[n] + 1) & 255
    for _, n in peer_stars(peer_answer, job):
        counts[n] = (counts[n] - 1) & 255
    return {(0, n): c if c < 128 else c - 256 for n, c in enumerate(counts) if c != 0}


def check(job, vorn_answer, peer_answers):
    ok = True
    for path in peer_answers:
        apart = tally(job, vorn_answer, path)
        if not apart:
            print(f"  {os.path.basename(path)}: the same stars as vorn")
            continue
        ok = False
        missing = sorted(key for key, n in apart.items() if n > 0)
        extra = sorted(key for key, n in apart.items() if n < 0)
        print(f"  {os.path.basename(path)}: {len(missing)} (target, star) pairs of vorn missing, e.g. {missing[:5]}; "
              f"{len(extra)} not in vorn's answer, e.g. {extra[:5]}")
    return 0 if ok else 1


def ratios(exports):
    peers = None
    rows = []
    for path in exports:
        with open(path) as f:
            results = json.load(f)["results"]
        names = [r["command"] for r in results]
        if peers is None:
            peers = names[1:]
            print("| job | " + " | ".join(names) + " | best peer / vorn |")
            print("|---|" + "---:|" * (len(names) + 1))
        medians = [r["median"] for r in results]
        best = min(medians[1:])
        rows.append(f"| {os.path.basename(path).split('.')[0]} | "
                    + " | ".join(f"{m:.3f} s" for m in medians) + f" | {best / medians[0]:.1f}x |")
    print("\n".join(rows))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    what = sys.argv[1]
    if what == "workloads" and len(sys.argv) == 4:
        workloads(sys.argv[2], sys.argv[3])
    elif what == "scripts" and len(sys.argv) == 3:
        scripts(sys.argv[2])
    elif what == "check" and len(sys.argv) >= 5:
        sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4:]))
    elif what == "ratios":
        ratios(sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
