#!/usr/bin/env python3
"""Times one command of the benchmark table and prints its row.

usage: measure.py NAME TARGETS STDIN RUNS -- COMMAND [ARG ...]

The command runs once under /usr/bin/time to warm the page cache, count its
record lines (output lines that do not begin with "#") and read its peak
resident memory. (A child started straight from Python would report
Python's own peak: the kernel counts the memory of the process that made
the child before it became the command.) Then it runs RUNS more times with
its standard input from STDIN ("-" for none) and its standard output to
/dev/null; each run is timed from the start of the process to its end, so
start-up is included. The row gives the medians of wall and processor time
(user + system), targets and record lines per second, and the peak RSS.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, stdin_path, stdout):
    stdin = open(stdin_path, "rb") if stdin_path != "-" else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()
    if child.returncode != 0:
        sys.exit(f"{command[0]} ended with status {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def lines_and_peak(command, stdin_path):
    """Record lines written and peak RSS in KiB, from one run under /usr/bin/time."""
    stdin = open(stdin_path, "rb") if stdin_path != "-" else subprocess.DEVNULL
    with tempfile.NamedTemporaryFile("r") as peak:
        timed = ["/usr/bin/time", "-f", "%M", "-o", peak.name] + command
        with subprocess.Popen(timed, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as child:
            lines = sum(1 for line in child.stdout if not line.startswith(b"#"))
        if child.returncode != 0:
            sys.exit(f"{command[0]} ended with status {child.returncode}")
        peak_kib = int(peak.read().split()[-1])
    if stdin is not subprocess.DEVNULL:
        stdin.close()
    return lines, peak_kib


def main():
    if len(sys.argv) < 7 or sys.argv[5] != "--":
        sys.exit(__doc__)
    name, targets, stdin_path, runs = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    command = sys.argv[6:]
    lines, rss_kib = lines_and_peak(command, stdin_path)
    with open(os.devnull, "wb") as null:
        results = [run_once(command, stdin_path, null) for _ in range(runs)]
    wall = statistics.median(r[0] for r in results)
    cpu = statistics.median(r[1] for r in results)
    print(f"| {name:<38} | {wall * 1000:10.1f} | {cpu * 1000:9.1f} | {targets / wall:12,.0f} "
          f"| {lines:>10,} | {lines / wall:14,.0f} | {rss_kib / 1024:8.2f} |", flush=True)


if __name__ == "__main__":
    main()
