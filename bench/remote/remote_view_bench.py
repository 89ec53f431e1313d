#!/usr/bin/python3
"""`quorvant-cli monitor --rate 125 --serve` with 50 WebSocket clients: the CPU share of one core
the monitoring process takes, whether its memory stays flat, and whether every client receives
every closed interval of the log. Prints ratios measured in this run; exits non-zero when a
target is missed."""

import asyncio
import csv
import io
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

import websockets

CLI = os.environ["QUORVANT_CLI"]
SIM = os.environ["KESTREL_SIM"]
SECONDS = int(sys.argv[1]) if len(sys.argv) > 1 else 60
CLIENTS = 50
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def resident_kib(pid):
    with open(f"/proc/{pid}/statm") as f:
        return int(f.read().split()[1]) * PAGE // 1024


async def client(url, records, closes):
    async with websockets.connect(url, max_queue=None) as ws:
        try:
            async for text in ws:
                message = json.loads(text)
                if message["type"] == "record":
                    records.append(message["index"])
        finally:
            closes.append(ws.close_code)


async def main():
    folder = tempfile.mkdtemp(prefix="quorvant-remote-bench-")
    log = os.path.join(folder, "bench.leq")
    sim_port = free_udp_port()
    sim = subprocess.Popen([SIM, "--listen", f"127.0.0.1:{sim_port}", "--community", "private",
                            "--scenario", "concert"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    sim.stdout.readline()
    monitor = subprocess.Popen(
        [CLI, "monitor", "--device", f"127.0.0.1:{sim_port}", "--out", log, "--rate", "125",
         "--interval", "1", "--duration", str(SECONDS + 5), "--serve", "127.0.0.1:0", "--quiet"],
        stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "stderr.txt"), "w"), text=True)
    line = monitor.stdout.readline()
    url = re.search(r"(http://\S+)", line).group(1)
    port = re.search(r":(\d+)/", url).group(1)
    token = re.search(r"token=(\w+)", url).group(1)
    live = f"ws://127.0.0.1:{port}/api/v1/live?token={token}"

    received = [[] for _ in range(CLIENTS)]
    closes = []
    tasks = [asyncio.create_task(client(live, received[i], closes)) for i in range(CLIENTS)]
    await asyncio.sleep(3)
    cpu_start, wall_start = cpu_seconds(monitor.pid), time.monotonic()
    memory = []
    while time.monotonic() - wall_start < SECONDS:
        await asyncio.sleep(5)
        memory.append(resident_kib(monitor.pid))
    cpu = cpu_seconds(monitor.pid) - cpu_start
    wall = time.monotonic() - wall_start
    # The log finishes by itself; the clients take its last records and the goodbye.
    await asyncio.get_running_loop().run_in_executor(None, monitor.wait)
    await asyncio.wait_for(asyncio.gather(*tasks, return_exceptions=True), 30)
    sim.terminate()
    sim.wait()

    dump = subprocess.run([CLI, "dump", log], capture_output=True, text=True, check=True).stdout
    records = len(list(csv.DictReader(io.StringIO(dump))))
    # A client has every record closed after it connected (the first ones may close while the
    # fifty connect), contiguous and up to the log's last one.
    complete = sum(1 for r in received if r and r == list(range(r[0], records)) and r[0] < 5)
    gaps = [(r[:1], r[-1:], len(r)) for r in received
            if not (r and r == list(range(r[0], records)))]
    if gaps:
        print("clients with gaps (first, last, count):", gaps[:5])
        print("close codes:", sorted(set(closes)))
        with open(os.path.join(folder, "stderr.txt")) as f:
            print("monitor said:", f.read()[-2000:])

    share = cpu / wall
    growth = memory[-1] / memory[1] if len(memory) > 2 else 1.0
    print(f"monitor --rate 125 --serve, {CLIENTS} live clients, {wall:.1f} s: cpu {cpu:.2f} s, "
          f"resident {memory[1]} -> {memory[-1]} KiB, {records} records")
    targets = [
        ("CPU share of one core", share, share < 0.10, "< 0.10"),
        ("resident memory, end / after 10 s", growth, growth < 1.10, "< 1.10"),
        ("clients that got every record in order", complete / CLIENTS,
         complete == CLIENTS, "= 1"),
    ]
    for name, value, met, target in targets:
        print(f"ratio {name:<42} {value:8.4f} (target {target}) {'ok' if met else 'MISSED'}")
    return 0 if all(met for _, _, met, _ in targets) else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
