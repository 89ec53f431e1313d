#!/usr/bin/env python3
"""The station as a Type=notify service sees it, without a service manager: monitor started the
way the unit starts it, its notifications read from the socket named in NOTIFY_SOCKET.

READY=1 comes once the log runs; WATCHDOG=1 keeps coming while the device is silent and stops
while the process is stopped; a SIGKILLed station started again continues in a new numbered log;
under the journal (JOURNAL_STREAM naming its stderr) each error line carries the err priority."""
import atexit
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

cli, sim = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
started = []  # ended, whatever the outcome, before the folder goes


@atexit.register
def clean_up():
    for process in started:
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)

WATCHDOG_USEC = 800_000  # pings every 200 ms


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def free_udp_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def start_sim(port, *extra):
    process = subprocess.Popen([sim, "--listen", f"127.0.0.1:{port}", "--scenario", "street",
                                *extra], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    started.append(process)
    if "ready" not in process.stdout.readline():
        fail("kestrel-sim did not start")
    return process


class NotifySocket:
    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(path)
        self.path = path

    def messages(self, seconds):
        """Every notification that arrives within `seconds`."""
        got = []
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.socket.settimeout(left)
            try:
                got.append(self.socket.recv(4096).decode())
            except socket.timeout:
                break
        return got

    def wait_for(self, wanted, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.socket.settimeout(left)
            try:
                message = self.socket.recv(4096).decode()
            except socket.timeout:
                break
            if wanted in message.split("\n"):
                return message
        fail(f"no {wanted} within {seconds} s")


def write_config(port):
    config = os.path.join(work, "station.conf")
    with open(config, "w") as file:
        file.write(f"device = 127.0.0.1:{port}\nout = {work}/station.leq\ninterval = 1\n")
    return config


def start_monitor(config, notify_path, stderr):
    environment = dict(os.environ, NOTIFY_SOCKET=notify_path, WATCHDOG_USEC=str(WATCHDOG_USEC))
    environment.pop("WATCHDOG_PID", None)
    process = subprocess.Popen([cli, "monitor", "--config", config, "--quiet"], env=environment,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    started.append(process)
    return process


def records(log):
    out = subprocess.run([cli, "info", log], capture_output=True, text=True)
    if out.returncode != 0:
        fail(f"info {log}: {out.stderr}")
    return int(next(line.split()[1] for line in out.stdout.splitlines()
                    if line.startswith("Records:")))


def ready_ping_stop_kill_restart():
    port = free_udp_port()
    # Silent from its second second on: a device gone quiet under a running log.
    device = start_sim(port, "--mute-after", "2")
    notify = NotifySocket(os.path.join(work, "notify"))
    config = write_config(port)
    with open(os.path.join(work, "first.err"), "w") as stderr:
        monitor = start_monitor(config, notify.path, stderr)
    ready = notify.wait_for("READY=1", 30)
    if "STATUS=Logging to " + work + "/station.leq" not in ready:
        fail("READY=1 without the log's status: " + repr(ready))
    time.sleep(3)
    pings = [m for m in notify.messages(2) if m == "WATCHDOG=1"]
    if len(pings) < 4:
        fail(f"{len(pings)} watchdog pings in 2 s while the device is silent")

    monitor.send_signal(signal.SIGSTOP)
    time.sleep(0.5)
    notify.messages(0.1)  # what was sent before the stop took hold
    stopped = notify.messages(1.5)
    monitor.send_signal(signal.SIGCONT)
    if stopped:
        fail("notifications from a stopped monitor: " + repr(stopped))
    notify.wait_for("WATCHDOG=1", 3)

    monitor.send_signal(signal.SIGKILL)
    monitor.wait()
    device.terminate()
    device.wait()
    first = records(os.path.join(work, "station.leq"))
    if first < 1:
        fail("the killed station's log holds no record")

    # Started again by the manager, with the same command line and a device that answers.
    device = start_sim(port)
    with open(os.path.join(work, "second.err"), "w") as stderr:
        monitor = start_monitor(config, notify.path, stderr)
    notify.wait_for("READY=1", 30)
    time.sleep(2.5)
    monitor.send_signal(signal.SIGTERM)
    notify.wait_for("STOPPING=1", 10)
    status = monitor.wait(30)
    device.terminate()
    device.wait()
    if status != 0:
        fail(f"the restarted station ended with status {status}: "
             + open(os.path.join(work, "second.err")).read())
    if records(os.path.join(work, "station.leq")) != first:
        fail("the killed station's log changed after the restart")
    if records(os.path.join(work, "station(1).leq")) < 1:
        fail("the restarted station logged nothing into station(1).leq")


def journal_priorities():
    """A device that does not answer at start: the error reaches the journal as err, and no
    READY=1 is sent for a log that never ran."""
    notify = NotifySocket(os.path.join(work, "notify-dead"))
    config = write_config(9)
    err_path = os.path.join(work, "journal.err")
    with open(err_path, "w") as stderr:
        status_of_file = os.fstat(stderr.fileno())
        environment = dict(os.environ, NOTIFY_SOCKET=notify.path,
                           JOURNAL_STREAM=f"{status_of_file.st_dev}:{status_of_file.st_ino}")
        status = subprocess.run([cli, "monitor", "--config", config, "--quiet"],
                                env=environment, stdout=subprocess.DEVNULL, stderr=stderr,
                                timeout=60).returncode
    lines = open(err_path).read().splitlines()
    if status != 3 or not lines:
        fail(f"a dead device: status {status}, stderr {lines!r}")
    if not all(line.startswith("<3>quorvant-cli: ") for line in lines):
        fail("error lines without the err priority: " + repr(lines))
    if any("READY=1" in message for message in notify.messages(0.2)):
        fail("READY=1 for a log that never started")
    # Redirected elsewhere, stderr is plain text again.
    out = subprocess.run([cli, "monitor", "--config", config, "--quiet"],
                         env=dict(environment, NOTIFY_SOCKET=""), capture_output=True, text=True,
                         timeout=60)
    if out.stderr.startswith("<"):
        fail("a priority prefix on a stderr that is not the journal: " + out.stderr)


journal_priorities()
ready_ping_stop_kill_restart()
print("notifications, watchdog, restart and journal priorities ok")
