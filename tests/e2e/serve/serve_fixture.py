"""A vorn-serve started for a test on a free local port, over a small
catalogue written by vorn-mkcat, and the command-line answers to compare
its answers with."""

import os
import signal
import subprocess
import tempfile
import time
import urllib.request

BIN = os.environ["VORN_BIN_DIR"]
# The zones around the pole, the larger cloud (RA 80, Dec -70), Dec -59.7
# and Dec -30, each with its neighbours so that a cone may cross a border.
ZONES = "1-2,40-42,60-62,120-122"


class Server:
    def __init__(self, catalogue, *options):
        self.proc = subprocess.Popen(
            [os.path.join(BIN, "vorn-serve"), "--root", catalogue, "--port", "0", *options],
            stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        if "listening on http://" not in line:
            self.proc.kill()
            raise RuntimeError("vorn-serve did not start: " + line)
        self.base = line.split("listening on ")[1].split()[0].rstrip("/")
        self.port = int(self.base.rsplit(":", 1)[1])

    def url(self, path):
        return self.base + path

    def get(self, path):
        """(status, content type, body bytes) of a GET."""
        try:
            with urllib.request.urlopen(self.url(path), timeout=30) as r:
                return r.status, r.headers.get("Content-Type"), r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers.get("Content-Type"), e.read()

    def stop(self):
        """Sends SIGTERM; returns the exit status and what was logged."""
        self.proc.send_signal(signal.SIGTERM)
        try:
            _, log = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, log = self.proc.communicate()
            return None, log
        return self.proc.returncode, log


def make_catalogue():
    """A catalogue folder shared by the tests of one run (kept in the build
    tree so that a rerun does not write it again)."""
    folder = os.environ.get("VORN_SERVE_CATALOGUE") or os.path.join(tempfile.gettempdir(), "vorn-serve-cat")
    stamp = os.path.join(folder, ".zones")
    made = False
    if os.path.exists(stamp):
        with open(stamp) as f:
            made = f.read() == ZONES
    if not made:
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        subprocess.run([os.path.join(BIN, "vorn-mkcat"), "-q", "-z", ZONES, folder], check=True)
        with open(stamp, "w") as f:
            f.write(ZONES)
    return folder


def cli_numbers(catalogue, ra, dec, sr_deg, max_records):
    """The star numbers vorn prints for a cone, in its order."""
    out = subprocess.run(
        [os.path.join(BIN, "vorn"), "-R", catalogue, "-e", "18", "-m", str(max_records),
         "-rd", repr(sr_deg), "-c", "%r %r" % (ra, dec)],
        check=True, capture_output=True, text=True).stdout
    return [int(line.split()[0]) for line in out.splitlines() if line[:1].isdigit()]


def wait_until(predicate, seconds=10.0):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False
