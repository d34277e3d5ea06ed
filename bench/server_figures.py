#!/usr/bin/env python3
"""The world hall of fame's server, measured on the loopback: the table
read by 64 clients at once (wrk, Debian's HTTP benchmark), its requests a
second and 99th percentile, on SQLite with a table of runs verified by the
game; and the server's own memory (resident set, children not counted)
idle and at its peak under a load of verdicts, many runs sent at once from
many addresses.

  bench/server_figures.py [BUILD]      (default build; build it first)

ORV_FIGURES_VALUES names a file, the figures are also written there as
name=value lines (bench/figures.sh reads them)."""

import concurrent.futures
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

CLIENTS = 64
SECONDS = 5
RUNS_IN_TABLE = 40
LOAD_RUNS = 60


def resident_kib(pid, field="VmRSS"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def submit(port, body, name, source):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(source, 0))
    connection.request("POST", "/api/v1/runs?name=" + name, body=body,
                       headers={"Content-Type": "application/octet-stream"})
    status = connection.getresponse().status
    connection.close()
    return status


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    server_binary = os.path.join(build, "game", "orvantis-server")
    game = os.path.join(build, "game", "orvantis")
    record_run = os.path.join(build, "tests", "record_run")
    for path in (server_binary, game, record_run):
        if not os.access(path, os.X_OK):
            print("server figures: %s is missing; build first" % path)
            return 1
    wrk = shutil.which("wrk")
    work = tempfile.mkdtemp(prefix="orv-server-bench-")
    server = None
    try:
        # Runs that differ: aimed games started at other times of day.
        # (A start that the scripted player cannot take to its end is left out.)
        runs = []
        start_time = 36000
        while len(runs) < RUNS_IN_TABLE + LOAD_RUNS:
            path = os.path.join(work, "run%d.rec" % len(runs))
            start_time += 37
            if subprocess.run([record_run, path, "--aimed", "--time-of-day", str(start_time)]).returncode == 0:
                runs.append(open(path, "rb").read())
        # wrk's clients are one address's connections: the server lets
        # them all in at once, and the new ones that take the place of
        # those ended after their thousandth request while those are
        # still counted.
        server = subprocess.Popen([server_binary, "--listen", "127.0.0.1:0", "--state",
                                   os.path.join(work, "state"), "--game", game,
                                   "--client-connections", str(2 * CLIENTS)],
                                  stdout=subprocess.PIPE, stderr=open(os.path.join(work, "server.log"), "w"),
                                  text=True)
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        for i in range(RUNS_IN_TABLE):
            submit(port, runs[i], "P%d" % i, "127.0.2.%d" % (1 + i))
        time.sleep(1)
        idle_kib = resident_kib(server.pid)

        rate = p99 = None
        if wrk:
            out = subprocess.run([wrk, "-t", "4", "-c", str(CLIENTS), "-d", "%ds" % SECONDS, "--latency",
                                  "http://127.0.0.1:%d/api/v1/table" % port],
                                 capture_output=True, text=True).stdout
            rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
            value, unit = re.search(r"99%\s+([\d.]+)(us|ms|s)", out).groups()
            p99 = float(value) * {"us": 0.001, "ms": 1, "s": 1000}[unit]
            print("table read, %d clients for %d s (wrk): %.0f requests a second, 99th percentile %.2f ms"
                  % (CLIENTS, SECONDS, rate, p99))
        else:
            print("table read: not measured (no wrk: Debian's package wrk)")
        after_reads_kib = resident_kib(server.pid)

        # The verdicts' load: every run at once, each from an address of its own.
        peak = [0]
        done = threading.Event()

        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], resident_kib(server.pid))
                time.sleep(0.01)

        sampler = threading.Thread(target=sample)
        sampler.start()
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(LOAD_RUNS) as pool:
            statuses = list(pool.map(lambda i: submit(port, runs[RUNS_IN_TABLE + i], "L%d" % i,
                                                      "127.0.3.%d" % (1 + i)), range(LOAD_RUNS)))
        took = time.monotonic() - start
        done.set()
        sampler.join()
        accepted = statuses.count(201)
        if accepted < LOAD_RUNS:
            print("the server's log:\n" + open(os.path.join(work, "server.log")).read()[-3000:])
        print("memory idle with %d runs: %.1f MiB; after the reads: %.1f MiB" %
              (RUNS_IN_TABLE, idle_kib / 1024, after_reads_kib / 1024))
        print("verdict load: %d runs sent at once, %d verified (%s), in %.1f s; the server's peak: %.1f MiB"
              % (LOAD_RUNS, accepted, ", ".join("%d: %d" % (s, statuses.count(s)) for s in sorted(set(statuses))),
                 took, peak[0] / 1024))
        values = os.environ.get("ORV_FIGURES_VALUES")
        if values:
            with open(values, "w") as f:
                f.write("server_rate=%s\nserver_p99=%s\nserver_idle_mib=%.1f\nserver_load_mib=%.1f\n"
                        % ("" if rate is None else "%.0f" % rate, "" if p99 is None else "%.2f" % p99,
                           idle_kib / 1024, peak[0] / 1024))
    finally:
        if server:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
