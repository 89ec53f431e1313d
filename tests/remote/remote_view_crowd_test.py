#!/usr/bin/python3
"""The remote view of `quorvant-cli monitor --serve` under a crowd: hundreds of clients from one
address that connect and then send nothing (or a byte now and then), reconnecting whenever they
are cut off. A client with the token still gets its answer at once, plain and over TLS, the
monitor loses no record, and the crowd costs a bounded number of lines on stderr."""

import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from remote_view_test import MonitorServeRun  # noqa: E402

CROWD = 300
# Another loopback address: the crowd's bound per address must leave it untouched.
NEIGHBOUR = "127.0.0.2"


class Crowd:
    """CROWD idle connections from 127.0.0.1, each reconnecting as soon as it is cut off.
    `trickle`: each sends a request line and then one header byte a second, never ending the
    head."""

    def __init__(self, port, trickle):
        self.port, self.trickle = port, trickle
        self.stop = threading.Event()
        self.connections = 0
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self.member, daemon=True) for _ in range(CROWD)]
        for thread in self.threads:
            thread.start()

    def member(self):
        while not self.stop.is_set():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
                    with self.lock:
                        self.connections += 1
                    if self.trickle:
                        s.sendall(b"GET /api/v1/status HTTP/1.1\r\n")
                    s.settimeout(1.0)
                    while not self.stop.is_set():
                        try:
                            if not s.recv(64):
                                break
                        except socket.timeout:
                            if self.trickle:
                                s.sendall(b"X")
            except OSError:
                self.stop.wait(0.05)

    def end(self):
        self.stop.set()
        for thread in self.threads:
            thread.join(10)


def ask_status(port, token, source, tls):
    """Seconds until a whole 200 answer to a status request came, or None."""
    started = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=2, source_address=(source, 0))
        if tls:
            context = ssl.create_default_context()
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
            s = context.wrap_socket(s)
        with s:
            s.sendall(b"GET /api/v1/status HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                      token.encode() + b"\r\n\r\n")
            answer = b""
            while b"\r\n\r\n" not in answer:
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
    except OSError:
        return None
    return time.monotonic() - started if answer.startswith(b"HTTP/1.1 200") else None


class CrowdCase:
    DURATION = 15

    def run_crowd(self, trickle, extra=(), tls=False):
        started = time.monotonic()
        run = MonitorServeRun(duration=self.DURATION, extra=extra)
        crowd = Crowd(run.port, trickle)
        try:
            time.sleep(2.5)  # the crowd is in and holds what it can
            neighbour = [ask_status(run.port, run.token, NEIGHBOUR, tls) for _ in range(5)]
            time.sleep(1.0)
            neighbour += [ask_status(run.port, run.token, NEIGHBOUR, tls) for _ in range(5)]
            # Over TLS nothing is known of a connection before its handshake: one from the crowd's
            # own address waits its turn with the crowd.
            crowd_address = [] if tls else [
                ask_status(run.port, run.token, "127.0.0.1", tls) for _ in range(3)]
            crowd_size = crowd.connections
        finally:
            crowd.end()
        after = None
        for _ in range(5):
            after = after or ask_status(run.port, run.token, "127.0.0.1", tls)
        self.assertLess(time.monotonic() - started, self.DURATION, "the monitor ran out")
        code, _, err = run.finish()
        self.assertEqual(code, 0, err)
        self.assertGreaterEqual(crowd_size, CROWD)
        for seconds in neighbour:
            self.assertIsNotNone(seconds, neighbour)
            self.assertLess(seconds, 2.0, neighbour)
        self.assertIsNotNone(after, "the server must serve again once the crowd has gone")
        rows = run.dump()
        times = [int(row["time"]) for row in rows]
        self.assertGreaterEqual(len(times), self.DURATION - 2)
        self.assertEqual(times, list(range(times[0], times[0] + len(times))), "no record lost")
        self.assertLessEqual(len(err.splitlines()), 3, err)
        return crowd_address


class PlainHttp(CrowdCase, unittest.TestCase):
    def test_a_trickling_crowd_holds_no_one_up(self):
        crowd_address = self.run_crowd(trickle=True)
        # A whole request needs no slot: even from the crowd's own address it is answered.
        for seconds in crowd_address:
            self.assertIsNotNone(seconds, crowd_address)
            self.assertLess(seconds, 2.0, crowd_address)

    def test_an_idle_crowd_holds_no_one_up(self):
        self.run_crowd(trickle=False)


class Tls(CrowdCase, unittest.TestCase):
    def test_a_crowd_that_never_says_hello_holds_no_one_up(self):
        folder = tempfile.mkdtemp(prefix="quorvant-crowd-")
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"],
                       check=True, capture_output=True)
        self.run_crowd(trickle=False, extra=("--serve-cert", cert, "--serve-key", key), tls=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
