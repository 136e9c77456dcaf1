#!/usr/bin/env python3
"""Whole-process workloads of the Python module for bench/run.sh, each the
counterpart of a command-line row: the catalogue is the one in VORNroot.

usage: python_bench.py cones < CENTRES   1000 cones at the default radius,
                                         every match kept (-m 1000000)
       python_bench.py whole [ROWS]      iter_whole over the whole catalogue

Prints one comment line with the rows answered (no record lines).
"""
import sys

import numpy as np

import vorn


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("cones", "whole"):
        sys.exit(__doc__)
    cat = vorn.Catalogue()
    if sys.argv[1] == "cones":
        centres = np.loadtxt(sys.stdin, ndmin=2)
        rows = len(cat.cones(centres[:, 0], centres[:, 1], max_records=1000000))
    else:
        block = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
        rows = sum(len(table) for table in cat.iter_whole(rows=block))
    print(f"# {rows} rows")


if __name__ == "__main__":
    main()
