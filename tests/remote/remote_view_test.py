#!/usr/bin/python3
"""The remote view of `quorvant-cli monitor --serve` against the simulator on loopback: what the
API and the live socket deliver agrees with the .leq file `dump` reads back, and every request
that is not an authorised GET of the page or the API is refused without data."""

import asyncio
import csv
import io
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

import websockets

CLI = os.environ["QUORVANT_CLI"]
SIM = os.environ["KESTREL_SIM"]


def free_port(kind=socket.SOCK_DGRAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def raw_request(port, data, read_limit=65536):
    """Sends bytes as they are (no client-side normalisation) and returns the whole answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(data)
        answer = b""
        while len(answer) < read_limit:
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
        return answer


def status_and_body(answer):
    head, _, body = answer.partition(b"\r\n\r\n")
    return int(head.split(b" ")[1]), head.decode("latin-1"), body


class MonitorServeRun:
    """kestrel-sim and `quorvant-cli monitor --serve` for one test class."""

    def __init__(self, duration, extra=()):
        self.folder = tempfile.mkdtemp(prefix="quorvant-remote-")
        self.log = os.path.join(self.folder, "run.leq")
        sim_port = free_port()
        self.sim = subprocess.Popen(
            [SIM, "--listen", f"127.0.0.1:{sim_port}", "--community", "private",
             "--scenario", "concert", "--overload-every", "3"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.sim.stdout.readline()  # "ready"
        self.monitor = subprocess.Popen(
            [CLI, "monitor", "--device", f"127.0.0.1:{sim_port}", "--out", self.log,
             "--rate", "125", "--interval", "1", "--duration", str(duration),
             "--serve", "127.0.0.1:0", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = ""
        deadline = time.time() + 10
        while "remote view at" not in line and time.time() < deadline:
            line = self.monitor.stdout.readline()
            if not line and self.monitor.poll() is not None:
                raise RuntimeError("monitor ended: " + self.monitor.stderr.read())
        self.url = re.search(r"(https?://\S+)", line).group(1)
        self.port = int(re.search(r":(\d+)/", self.url).group(1))
        match = re.search(r"token=(\w+)", self.url)
        self.token = match.group(1) if match else None

    def get(self, path, token=None):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        with urllib.request.urlopen(request, timeout=5) as answer:
            return answer.status, answer.read()

    def wait_until_running(self, seconds=10):
        """The log starts once the device has told its weighting, just after the server: True
        once the status says it runs."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            code, body = self.get("/api/v1/status", self.token)
            if code == 200 and json.loads(body)["log"]["running"]:
                return True
            time.sleep(0.1)
        return False

    def finish(self):
        out, err = self.monitor.communicate(timeout=30)
        self.sim.terminate()
        self.sim.communicate(timeout=10)
        return self.monitor.returncode, out, err

    def dump(self):
        rows = subprocess.run([CLI, "dump", self.log], capture_output=True, text=True, check=True)
        return list(csv.DictReader(io.StringIO(rows.stdout)))


def same_record(test, record, row):
    """Every dump column is a member of the same name and the same value."""
    test.assertEqual(set(record) - {"type", "index", "revised"}, set(row))
    for name, text in row.items():
        value = record[name]
        if text == "":
            test.assertIsNone(value, name)
        else:
            test.assertEqual(float(text), value, f"{name} at time {row['time']}")


class LiveAndApiAgreeWithTheLog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = MonitorServeRun(duration=7)
        cls.messages = []

        async def listen():
            uri = f"ws://127.0.0.1:{cls.run_.port}/api/v1/live?token={cls.run_.token}"
            async with websockets.connect(uri) as ws:
                async for text in ws:
                    cls.messages.append((time.time(), json.loads(text)))

        cls.listener = asyncio.new_event_loop()
        cls.listen_task = cls.listener.create_task(listen())
        cls.listener.run_until_complete(asyncio.sleep(3.5))
        cls.status_code, body = cls.run_.get("/api/v1/status", cls.run_.token)
        cls.status = json.loads(body)
        _, body = cls.run_.get(f"/api/v1/records?since=1&token={cls.run_.token}")
        cls.api_records = json.loads(body)
        _, cls.page = cls.run_.get("/", cls.run_.token)
        try:
            cls.listener.run_until_complete(asyncio.wait_for(cls.listen_task, 30))
        except Exception:
            pass
        cls.listener.close()
        cls.exit_code, cls.out, cls.err = cls.run_.finish()
        cls.rows = cls.run_.dump()

    def test_the_monitor_finishes_cleanly_and_prints_the_url_once(self):
        self.assertEqual(self.exit_code, 0, self.err)
        self.assertNotIn("remote view at", self.out)  # printed once, read by setUpClass
        self.assertEqual(len(self.run_.token), 32)

    def test_status_describes_the_running_log_and_the_device(self):
        self.assertEqual(self.status_code, 200)
        log = self.status["log"]
        self.assertTrue(log["running"])
        self.assertEqual(log["file"], "run.leq")
        self.assertEqual(log["guidelineName"], "Generic")
        self.assertEqual(log["interval"], 1)
        self.assertTrue(self.status["device"]["known"])
        self.assertTrue(self.status["device"]["readingsArrive"])
        # Without a limit profile there is nothing to raise.
        self.assertEqual(self.status["alarms"], [])
        current = self.status["current"]
        self.assertGreater(current["level"], 30)
        self.assertIn(current["weighting"], ("A", "C", "Z"))
        self.assertIsNone(current["budget"])

    def test_records_endpoint_matches_the_dump_of_the_finished_log(self):
        self.assertGreaterEqual(len(self.api_records), 1)
        by_time = {int(row["time"]): row for row in self.rows}
        self.assertTrue(all(r["time"] > 1 for r in self.api_records))
        for record in self.api_records:
            same_record(self, record, by_time[record["time"]])

    def test_live_socket_delivers_every_closed_interval_in_order(self):
        records = [m for _, m in self.messages if m["type"] == "record"]
        self.assertGreaterEqual(len(self.rows), 5)
        self.assertEqual([r["index"] for r in records], list(range(len(self.rows))))
        for record, row in zip(records, self.rows):
            same_record(self, record, row)
        self.assertEqual(self.messages[-1][1]["type"], "log")
        self.assertFalse(self.messages[-1][1]["running"])

    def test_readings_are_coalesced_to_eight_a_second(self):
        times = [t for t, m in self.messages if m["type"] == "reading"]
        self.assertGreater(len(times), 20)
        for start in times:
            within = [t for t in times if start <= t < start + 1.0]
            self.assertLessEqual(len(within), 9)  # 8 a second, one more for timer jitter
        self.assertTrue(any(m.get("overload") for _, m in self.messages if m["type"] == "reading"))

    def test_page_is_served_self_contained(self):
        self.assertIn(b"<canvas", self.page)
        self.assertNotRegex(self.page, rb"(src|href)=\"https?://")


class Refusals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = MonitorServeRun(duration=60)
        cls.running = cls.run_.wait_until_running()

    @classmethod
    def tearDownClass(cls):
        cls.run_.monitor.terminate()
        cls.run_.finish()

    def assertRefused(self, data, status):
        code, head, body = status_and_body(raw_request(self.run_.port, data))
        self.assertEqual(code, status, head)
        self.assertEqual(body, b"", head)
        self.assertIn("Content-Length: 0", head)

    def test_requests_without_the_right_token_get_401_and_nothing_else(self):
        token = self.run_.token
        wrong = token[:-1] + ("0" if token[-1] != "0" else "1")
        for request in (
            b"GET /api/v1/status HTTP/1.1\r\nHost: x\r\n\r\n",
            b"GET /api/v1/records?since=0 HTTP/1.1\r\nHost: x\r\n\r\n",
            b"GET / HTTP/1.1\r\nHost: x\r\n\r\n",
            f"GET /api/v1/status?token={wrong} HTTP/1.1\r\nHost: x\r\n\r\n".encode(),
            f"GET /api/v1/status?token={token[:16]} HTTP/1.1\r\nHost: x\r\n\r\n".encode(),
            f"GET /api/v1/status HTTP/1.1\r\nAuthorization: Bearer {wrong}\r\n\r\n".encode(),
            f"GET /api/v1/status HTTP/1.1\r\nAuthorization: Basic {token}\r\n\r\n".encode(),
            b"GET /../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
        ):
            with self.subTest(request=request[:60]):
                self.assertRefused(request, 401)

    def test_websocket_upgrade_without_the_token_is_refused_before_the_handshake(self):
        for query in ("", "?token=" + "0" * 32):
            request = (f"GET /api/v1/live{query} HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                       "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "Sec-WebSocket-Version: 13\r\n\r\n").encode()
            with self.subTest(query=query):
                self.assertRefused(request, 401)

    def test_everything_but_an_authorised_get_of_a_known_path_is_refused(self):
        token = self.run_.token
        auth = f"Authorization: Bearer {token}\r\n"
        cases = [
            (f"GET /../etc/passwd HTTP/1.1\r\n{auth}\r\n", 404),
            (f"GET /api/v1/../../etc/passwd HTTP/1.1\r\n{auth}\r\n", 404),
            (f"GET /%2e%2e/etc/passwd HTTP/1.1\r\n{auth}\r\n", 404),
            (f"GET /api/v1/statusx HTTP/1.1\r\n{auth}\r\n", 404),
            (f"GET /favicon.ico HTTP/1.1\r\n{auth}\r\n", 404),
            (f"POST /api/v1/status HTTP/1.1\r\n{auth}\r\n", 405),
            (f"POST /api/v1/status HTTP/1.1\r\n{auth}Content-Length: 5\r\n\r\nhello", 405),
            (f"PUT / HTTP/1.1\r\n{auth}\r\n", 405),
            (f"GET /api/v1/status HTTP/1.1\r\n{auth}Content-Length: 5\r\n\r\nhello", 400),
            (f"GET /api/v1/live HTTP/1.1\r\n{auth}\r\n", 426),
            (f"GET /api/v1/records?since=abc HTTP/1.1\r\n{auth}\r\n", 400),
            ("GET /api/v1/status HTTP/1.1\r\nX-Pad: " + "a" * 9000 + "\r\n\r\n", 431),
            ("GET /api/v1/status HTTP/1.1\r\n" + "X-A: b\r\n" * 100 + "\r\n", 431),
            ("GARBAGE\r\n\r\n", 400),
        ]
        for request, status in cases:
            with self.subTest(request=request[:50], status=status):
                self.assertRefused(request.encode(), status)

    def test_a_request_that_never_ends_its_head_is_cut_off_not_buffered(self):
        with socket.create_connection(("127.0.0.1", self.run_.port), timeout=5) as s:
            s.sendall(b"GET /api/v1/status HTTP/1.1\r\n")
            try:
                for _ in range(64):
                    s.sendall(b"X-Pad: " + b"a" * 1000 + b"\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            code, _, body = status_and_body(s.recv(65536))
        self.assertEqual((code, body), (431, b""))

    def test_the_server_keeps_serving_after_the_refusals(self):
        self.assertTrue(self.running)
        code, body = self.run_.get("/api/v1/status", self.run_.token)
        self.assertEqual(code, 200)
        self.assertTrue(json.loads(body)["log"]["running"])


class Tls(unittest.TestCase):
    def test_with_a_certificate_and_key_the_server_speaks_only_tls(self):
        folder = tempfile.mkdtemp(prefix="quorvant-tls-")
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        run = MonitorServeRun(duration=5, extra=("--serve-cert", cert, "--serve-key", key))
        try:
            self.assertTrue(run.url.startswith("https://"))
            context = ssl.create_default_context(cafile=cert)
            # The log starts once the device has told its weighting, just after the server.
            running = False
            deadline = time.time() + 5
            while not running and time.time() < deadline:
                with urllib.request.urlopen(
                        f"https://127.0.0.1:{run.port}/api/v1/status?token={run.token}",
                        context=context, timeout=10) as answer:
                    running = json.loads(answer.read())["log"]["running"]
                if not running:
                    time.sleep(0.1)
            self.assertTrue(running)

            async def first_message():
                uri = f"wss://127.0.0.1:{run.port}/api/v1/live?token={run.token}"
                async with websockets.connect(uri, ssl=context) as ws:
                    return json.loads(await asyncio.wait_for(ws.recv(), 5))

            self.assertIn(asyncio.run(first_message())["type"], ("reading", "record", "log"))
            # Plain HTTP on the TLS port gets nothing.
            answer = raw_request(run.port, b"GET /api/v1/status?token=" +
                                 run.token.encode() + b" HTTP/1.1\r\n\r\n")
            self.assertNotIn(b"running", answer)
        finally:
            code, _, err = run.finish()
        self.assertEqual(code, 0, err)


class TokenFile(unittest.TestCase):
    def test_a_token_file_others_can_read_is_refused(self):
        folder = tempfile.mkdtemp(prefix="quorvant-token-")
        path = os.path.join(folder, "token")
        with open(path, "w") as f:
            f.write("a" * 32 + "\n")
        os.chmod(path, 0o644)
        result = subprocess.run(
            [CLI, "monitor", "--device", "127.0.0.1:9", "--out", os.path.join(folder, "x.leq"),
             "--serve", "127.0.0.1:0", "--serve-token-file", path],
            capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("open to other users", result.stderr)
        self.assertNotIn("a" * 32, result.stdout + result.stderr)

    def test_a_private_token_file_is_used_and_not_printed(self):
        folder = tempfile.mkdtemp(prefix="quorvant-token-")
        path = os.path.join(folder, "token")
        token = "Kestrel-remote_view.token~1"
        with open(path, "w") as f:
            f.write(token + "\n")
        os.chmod(path, 0o600)
        run = MonitorServeRun(duration=3, extra=("--serve-token-file", path))
        try:
            self.assertIsNone(run.token)
            code, body = run.get("/api/v1/status", token)
            self.assertEqual(code, 200)
        finally:
            code, out, err = run.finish()
        self.assertEqual(code, 0, err)
        self.assertNotIn(token, out)


class AlarmsInStatus(unittest.TestCase):
    """With --profile the status lists the rules whose alarm is open and those over their
    warning level; the concert is always over 40 dB and never over 200 dB."""

    def test_open_alarms_and_warnings_are_listed_with_their_levels(self):
        folder = tempfile.mkdtemp(prefix="quorvant-remote-profile-")
        profile = os.path.join(folder, "konsert.json")
        with open(profile, "w", encoding="utf-8") as f:
            f.write('{"name": "Konsert", "rules": ['
                    '{"name": "Lmax över år", "metric": "Lmax", "window": {"kind": "record"},'
                    ' "limit": 40},'
                    '{"name": "LAeq hela", "metric": "LAeq", "window": {"kind": "whole"},'
                    ' "limit": 200, "warning": 40}]}')
        run = MonitorServeRun(duration=5, extra=("--profile", profile))
        try:
            self.assertTrue(run.wait_until_running())
            alarms = []
            deadline = time.time() + 10
            while len(alarms) < 2 and time.time() < deadline:
                alarms = json.loads(run.get("/api/v1/status", run.token)[1])["alarms"]
                time.sleep(0.2)
        finally:
            code, _, err = run.finish()
        self.assertEqual(code, 0, err)
        self.assertEqual([(a["rule"], a["state"]) for a in alarms],
                         [("Lmax över år", "open"), ("LAeq hela", "warning")], alarms)
        self.assertEqual(sorted(alarms[0]), ["limit", "rule", "since", "state", "value"])
        self.assertEqual(alarms[0]["limit"], 40)
        self.assertEqual(alarms[1]["limit"], 40)
        for alarm in alarms:
            self.assertGreater(alarm["value"], 40)
            self.assertEqual(alarm["value"], round(alarm["value"], 2))
            self.assertLess(abs(alarm["since"] - time.time()), 60)
        self.assertIn("alarm opened: Lmax över år", err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
