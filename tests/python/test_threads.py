"""Catalogues used from several threads: one shared Catalogue takes turns, one
Catalogue per thread runs in parallel; both give the answers of one thread."""

import sys
import threading
import time

import numpy as np

import vorn

CENTRES = [(80.0, -70.25), (0.0, -89.9), (359.95, -89.2), (81.0, -70.2)]


def answers(cat, rounds):
    out = []
    for i in range(rounds):
        ra, dec = CENTRES[i % len(CENTRES)]
        # Settings change from call to call, so a context is reset between
        # callers as well as reused.
        out.append(np.asarray(cat.cone(ra, dec, 0.05 + 0.01 * (i % 3), sort="mag" if i % 2 else None,
                                       max_records=200)["number"]))
    return out


def run_in_threads(make_catalogue, threads=4, rounds=12):
    results = [None] * threads
    errors = []

    def work(k):
        try:
            results[k] = answers(make_catalogue(), rounds)
        except Exception as e:  # noqa: BLE001 - reported by the test below
            errors.append(e)

    pool = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    assert errors == []
    return results


def test_one_catalogue_shared_by_threads(cat):
    expected = answers(cat, 12)
    for result in run_in_threads(lambda: cat):
        assert all(np.array_equal(a, b) for a, b in zip(result, expected))


def test_one_catalogue_per_thread(root, cat):
    expected = answers(cat, 12)
    for result in run_in_threads(lambda: vorn.Catalogue(root)):
        assert all(np.array_equal(a, b) for a, b in zip(result, expected))


def test_other_threads_run_while_a_query_runs(cat):
    # With a switch interval far longer than the test, another thread gets
    # the interpreter's lock only when this one gives it up: the counter
    # advances during the call only if the query releases it.
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.0005)

    ra = np.tile([80.0, 81.0], 200)
    dec = np.tile([-70.25, -70.2], 200)
    interval = sys.getswitchinterval()
    counter = threading.Thread(target=count)
    counter.start()
    try:
        sys.setswitchinterval(100.0)
        before = len(ticks)
        cat.cones(ra, dec, 0.2, max_records=1000)
        during = len(ticks) - before
    finally:
        sys.setswitchinterval(interval)
        done.set()
        counter.join()
    assert during > 0
