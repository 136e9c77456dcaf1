"""Hostile requests, misbehaving clients and the orderly stop: each request
is refused with its error and the server goes on answering."""

import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from serve_fixture import Server, make_catalogue


def raw_request(port, data, read=True, timeout=10):
    """Sends bytes on a fresh connection; returns what came back."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        if not read:
            return b""
        chunks = []
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                chunks.append(chunk)
        except socket.timeout:
            pass
        return b"".join(chunks)


def get(path):
    return ("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode("latin-1")


SCS_ERROR = b'<INFO name="QUERY_STATUS" value="ERROR">'

# (what, raw request, the HTTP status, a part the answer must hold)
HOSTILE = [
    ("not a number", get("/scs?RA=abc&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("NaN", get("/scs?RA=NaN&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("infinity", get("/scs?RA=1&DEC=-inf&SR=0.1"), 200, SCS_ERROR),
    ("hexadecimal", get("/scs?RA=0x10&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("huge exponent", get("/scs?RA=1e400&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("RA out of range", get("/scs?RA=400&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("DEC out of range", get("/scs?RA=1&DEC=-91&SR=0.1"), 200, SCS_ERROR),
    ("negative radius", get("/scs?RA=1&DEC=-60&SR=-1"), 200, SCS_ERROR),
    ("radius beyond the cap", get("/scs?RA=1&DEC=-60&SR=44"), 200, SCS_ERROR),
    ("missing SR", get("/scs?RA=1&DEC=-60"), 200, SCS_ERROR),
    ("repeated RA", get("/scs?RA=1&RA=2&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("non-UTF-8 byte", get("/scs?RA=1%ff&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("raw non-UTF-8 byte", b"GET /scs?RA=1\xff&DEC=-60&SR=0.1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
     200, SCS_ERROR),
    ("NUL byte", get("/scs?RA=1%00&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("line end for the log", get("/scs?RA=1%0d%0aforged&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("bad escape", get("/scs?RA=%zz&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("long query string", get("/scs?RA=1&DEC=-60&SR=0.1&X=" + "9" * 3000), 200, SCS_ERROR),
    ("markup in a value", get("/scs?RA=%3Cscript%3E&DEC=-60&SR=0.1"), 200, SCS_ERROR),
    ("VERB out of range", get("/scs?RA=1&DEC=-60&SR=0.1&VERB=9"), 200, SCS_ERROR),
    ("unknown FRAME", get("/scs?RA=1&DEC=-60&SR=0.1&FRAME=supergalactic"), 200, SCS_ERROR),
    ("Besselian EPOCH", get("/scs?RA=1&DEC=-60&SR=0.1&EPOCH=B1950"), 200, SCS_ERROR),
    ("EPOCH beyond 9999.999", get("/scs?RA=1&DEC=-60&SR=0.1&EPOCH=12000"), 200, SCS_ERROR),
    ("MAXREC beyond 64 bits", get("/scs?RA=1&DEC=-60&SR=0.1&MAXREC=123456789012345678901234"), 200, SCS_ERROR),
    ("star number 0", get("/star?ID=0"), 400, SCS_ERROR),
    ("range upside down", get("/stars?ID=9-3"), 400, SCS_ERROR),
    ("zone 170", get("/zone?Z=170&FORMAT=csv"), 400, b"****Z must"),
    ("a path as position", get("/cone?POS=..%2F..%2Fetc%2Fpasswd"), 400, SCS_ERROR),
    ("a command as position", get("/cone?POS=1%3Brm+-rf+%2F"), 400, SCS_ERROR),
    ("a file path", get("/../../etc/passwd"), 404, b"****"),
    ("POST", b"POST /scs HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", 405, b"GET"),
    ("DELETE", b"DELETE / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405, b"GET"),
    ("request line too long", get("/scs?RA=" + "1" * 20000), 414, b""),
    ("header too long", b"GET /health HTTP/1.1\r\nHost: x\r\nX: " + b"a" * 20000 + b"\r\nConnection: close\r\n\r\n",
     400, b""),
    ("large body", b"POST /scs HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n"
     + b"a" * 100000, 405, b"GET"),
    ("HEAD", b"HEAD /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, b"Content-Length: 3"),
    ("garbage", b"\x00\x01\x02 nonsense\r\n\r\n", 400, b""),
]


class HostileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.catalogue = make_catalogue()
        cls.server = Server(cls.catalogue, "--workers", "2", "--max-pending", "16")

    @classmethod
    def tearDownClass(cls):
        status, log = cls.server.stop()
        assert status == 0, (status, log[-2000:])

    def assert_answering(self):
        status, _, body = self.server.get("/health")
        self.assertEqual((status, body), (200, b"ok\n"))

    def test_each_hostile_request_gets_its_error(self):
        for what, data, status, part in HOSTILE:
            with self.subTest(what):
                answer = raw_request(self.server.port, data)
                head = answer.split(b"\r\n", 1)[0]
                self.assertTrue(head.startswith(b"HTTP/1.1 %d" % status), (what, answer[:300]))
                self.assertIn(part, answer)
                self.assertNotIn(b"<script", answer)
                self.assert_answering()

    def test_a_client_that_leaves_mid_answer(self):
        for _ in range(5):
            with socket.create_connection(("127.0.0.1", self.server.port)) as s:
                s.sendall(get("/zone?Z=1&MAXREC=300000&VERB=3"))
                s.recv(100)
        self.assert_answering()

    def test_a_slow_client_does_not_hold_the_others(self):
        slow = socket.create_connection(("127.0.0.1", self.server.port))
        try:
            slow.sendall(b"GET /health HT")  # and nothing more for a while
            started = time.time()
            for _ in range(20):
                self.assert_answering()
            self.assertLess(time.time() - started, 5.0)
        finally:
            slow.close()

    def test_a_burst_of_connections(self):
        answered = []
        lock = threading.Lock()

        def one():
            try:
                data = raw_request(self.server.port, get("/health"), timeout=30)
            except OSError:
                data = b""
            with lock:
                answered.append(data.split(b"\r\n", 1)[0])

        threads = [threading.Thread(target=one) for _ in range(500)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # Each connection is answered, some perhaps with "busy" when the
        # queue was full; none is left hanging.
        self.assertEqual(len(answered), 500)
        self.assertTrue(all(a.startswith(b"HTTP/1.1 200") or a.startswith(b"HTTP/1.1 503") for a in answered),
                        set(answered))
        self.assert_answering()


class FullQueueTest(unittest.TestCase):
    def test_a_connection_beyond_the_queue_is_turned_away_at_once(self):
        server = Server(make_catalogue(), "--workers", "1", "--max-pending", "1")
        slow = []
        try:
            # One holds the worker, one the only place in the queue, one a
            # turn-away thread: each has sent half a request line.
            for _ in range(3):
                s = socket.create_connection(("127.0.0.1", server.port))
                s.sendall(b"GET /health HT")
                slow.append(s)
                time.sleep(0.1)
            started = time.time()
            answer = raw_request(server.port, get("/scs?RA=187.5&DEC=-59.7&SR=0.05"), timeout=10)
            self.assertLess(time.time() - started, 2.0)
            self.assertIn(SCS_ERROR, answer)
            self.assertIn(b"busy", answer)
            health = raw_request(server.port, get("/health"), timeout=10)
            self.assertTrue(health.startswith(b"HTTP/1.1 200"), health[:100])
        finally:
            for s in slow:
                s.close()
            status, log = server.stop()
        self.assertEqual(status, 0, log)


class StopTest(unittest.TestCase):
    def test_sigterm_finishes_the_request_in_flight_and_exits_0(self):
        server = Server(make_catalogue())
        results = []

        def slow_request():
            results.append(raw_request(server.port, get("/zone?Z=41&MAXREC=20000&VERB=3"), timeout=60))

        t = threading.Thread(target=slow_request)
        t.start()
        time.sleep(0.05)
        status, log = server.stop()
        t.join()
        self.assertEqual(status, 0, log)
        self.assertTrue(results[0].startswith(b"HTTP/1.1 200"), results[0][:200])
        self.assertTrue(results[0].rstrip().endswith(b"</VOTABLE>"))
        self.assertIn("stopped", log)

    def test_log_lines_name_time_client_request_status_rows_and_milliseconds(self):
        server = Server(make_catalogue())
        server.get("/scs?RA=187.5&DEC=-59.7&SR=0.05")
        raw_request(server.port, b"GET /scs?RA=1\xff\x1b[2J&DEC=-60&SR=0.1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        status, log = server.stop()
        self.assertEqual(status, 0)
        lines = {l.split()[3]: l.split() for l in log.splitlines() if " GET /scs" in l}
        self.assertEqual(len(lines), 2, log)
        fields = lines["/scs?RA=187.5&DEC=-59.7&SR=0.05"]
        self.assertRegex(fields[0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(fields[1:3], ["127.0.0.1", "GET"])
        self.assertEqual(fields[4], "200")
        self.assertGreater(int(fields[5]), 0)
        self.assertGreaterEqual(float(fields[6]), 0.0)
        # Bytes outside printable ASCII reach the log only as \xNN.
        self.assertIn("/scs?RA=1\\xff\\x1b[2J&DEC=-60&SR=0.1", lines)
        self.assertNotIn("\x1b", log)


if __name__ == "__main__":
    unittest.main()
