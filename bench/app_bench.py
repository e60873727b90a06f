#!/usr/bin/env python3
"""Figures of the real application under Xvfb (not a test; run by hand): command round trips
measured inside the page beside a bare reply handler that answers the same payload
(bench/bare/bare_round_trip.cpp), and the resident memory of the process with its WebKit
processes. The session times it prints include WebKitWebDriver's own work and are no start-up
figures: those come from bench/startup_bench.py.

Round trips: for each command, the application's own answer is taken once; then, interleaved in
one run, the bare window answers it from a fixed text and the application answers it for real,
`--runs` times each (1000 calls a run, after 100 warm-up calls). Each figure is the mean time of
one call in a run, measured in the page around the calls; printed are medians with min-max over
the runs and the ratio of the medians.

A program that ends by itself (a crash) is a failure, not a missing figure: the benchmark says
which program ended, in which step and how (its signal or exit status), and exits with status 1.

usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench/app_bench.py build [--runs 9] [--calls 1000]
       [--only-round-trips] [--binary other/terrace]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
import standin  # noqa: E402
from harness import AppHome, Driver, ProcessLedger, ProgramEnded, Session, descendants_of, status_text  # noqa: E402

# The commands compared, as (label, command, arguments): a small answer without the database,
# a small one and a large one from it.
COMMANDS = (
    ("greet (small, no database)", "greet", {"name": "x"}),
    ("get_favorites (small)", "get_favorites", {}),
    ("get_teams", "get_teams", {}),
    ("get_schedule (104 matches)", "get_schedule", {}),
)
WARMUP = 100

# The body of an async function: the same text runs in both pages. `invoke` is the application's
# channel where it exists, else the bare page's equivalent.
MEASURE = """
const invoke = pageOnly !== null ? (() => Promise.resolve(JSON.parse(pageOnly).value))
    : window.__TERRACE__ ? window.__TERRACE__.invoke : window.bareInvoke;
for (let i = 0; i < warmup; i++) await invoke(cmd, args);
const start = performance.now();
for (let i = 0; i < calls; i++) await invoke(cmd, args);
return (performance.now() - start) / calls;
"""


def measure_body(cmd, args, calls, page_only=None):
    """`page_only`: an envelope text that the page parses instead of calling anyone, which
    measures what the page itself spends on an answer."""
    return (f"const cmd = {json.dumps(cmd)}; const args = {json.dumps(args)}; "
            f"const calls = {calls}; const warmup = {WARMUP}; const pageOnly = {json.dumps(page_only)};\n"
            + MEASURE)


def terrace_run(session, cmd, args, calls, page_only=None):
    script = ("const done = arguments[arguments.length - 1];\n(async () => {\n"
              + measure_body(cmd, args, calls, page_only)
              + "\n})().then(done, (e) => done('error: ' + String(e)));")
    value = session.driver.request("POST", f"/session/{session.id}/execute/async",
                                   {"script": script, "args": []}, timeout=300)["value"]
    if not isinstance(value, (int, float)):
        raise RuntimeError(f"{cmd}: {value}")
    return value


class Bare:
    """The bare window answering one envelope text, kept running between runs."""

    def __init__(self, binary, envelope_file, env):
        self.process = subprocess.Popen([binary, envelope_file], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.check_running("while it started")
            raise RuntimeError("the bare window did not start")

    def check_running(self, when):
        """An end of the bare window that nobody asked for is a failure named by its status."""
        try:
            status = self.process.wait(2) if self.process.poll() is None else self.process.returncode
        except subprocess.TimeoutExpired:
            return
        raise ProgramEnded(f"the bare window ended {when}: {status_text(status)}")

    def run(self, cmd, args, calls, page_only=None):
        with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False, encoding="utf-8") as f:
            f.write(measure_body(cmd, args, calls, page_only))
            script_file = f.name
        try:
            self.process.stdin.write(script_file + "\n")
            self.process.stdin.flush()
            line = self.process.stdout.readline()
            if not line:
                self.check_running(f"while it ran {cmd}")
            value = json.loads(line)
        except BrokenPipeError:
            self.check_running(f"while it ran {cmd}")
            raise
        finally:
            os.unlink(script_file)
        if not isinstance(value, (int, float)):
            raise RuntimeError(f"bare {cmd}: {value}")
        return value

    def stop(self):
        if self.process.poll() is not None:
            return  # ended already; reported where it was noticed
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return
        # A closed input is its signal to end: any other end (a crash on the way out) is a failure.
        if self.process.returncode != 0:
            raise ProgramEnded(f"the bare window ended on its closed input with {status_text(self.process.returncode)}")


def summary(values):
    return f"{statistics.median(values) * 1000:7.1f} us ({min(values) * 1000:.1f}-{max(values) * 1000:.1f})"


def round_trips(session, build, env, runs, calls):
    bare = os.path.join(build, "bench", "bare_round_trip")
    # The stand-in's schedule is imported by the start-up preload; wait until it is there.
    deadline = time.time() + 60
    while len(session.value("get_schedule", {})) < 104:
        if time.time() > deadline:
            raise RuntimeError("the schedule never arrived")
        time.sleep(0.5)
    session.value("add_favorite", {"code": "MEX"})
    session.value("add_favorite", {"code": "ARG"})

    envelopes = {}
    try:
        for label, cmd, args in COMMANDS:
            value = session.value(cmd, args)
            text = '{"ok":true,"value":' + json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "}"
            with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as f:
                f.write(text)
                envelopes[cmd] = f.name
            print(f"{label}: answer of {len(text.encode())} bytes", flush=True)
        # Last, the page's own share of the large answer: both pages parse the same envelope text
        # without any channel, which shows what the page's heap and timers add by themselves.
        with open(envelopes["get_schedule"], encoding="utf-8") as f:
            schedule_text = f.read()
        rows = [(label, cmd, args, None) for label, cmd, args in COMMANDS]
        rows.append(("get_schedule, page only", "get_schedule", {}, schedule_text))
        figures = {row[0]: {"terrace": [], "bare": []} for row in rows}
        # One bare window at a time: windows stacked on one screen slow each other down.
        for label, cmd, args, page_only in rows:
            window = Bare(bare, envelopes[cmd], env)
            try:
                for run in range(runs):
                    # Alternate which side goes first, so neither always runs on a warmer machine.
                    order = ("bare", "terrace") if run % 2 == 0 else ("terrace", "bare")
                    for side in order:
                        try:
                            if side == "bare":
                                figures[label]["bare"].append(window.run(cmd, args, calls, page_only))
                            else:
                                figures[label]["terrace"].append(terrace_run(session, cmd, args, calls, page_only))
                        except ProgramEnded as ended:
                            raise ProgramEnded(f"round trips of {label}, run {run + 1}: {ended}") from ended
            finally:
                window.stop()
            print(f"{label}: done", flush=True)
        print(f"\nround trips, mean per call over {calls} calls, median (min-max) of {runs} runs:")
        # The machine is shared: the ratio of each run's two adjacent measurements is the steadier
        # figure; the ratio of the two medians is printed beside it.
        print(f"{'command':30} {'terrace':28} {'bare handler':28} ratio: median of per-run ratios (min-max); "
              "ratio of medians")
        for label, _, _, _ in rows:
            t, b = figures[label]["terrace"], figures[label]["bare"]
            ratio = statistics.median(t) / statistics.median(b)
            per_run = [x / y for x, y in zip(t, b)]
            print(f"{label:30} {summary(t):28} {summary(b):28} x{statistics.median(per_run):.2f} "
                  f"({min(per_run):.2f}-{max(per_run):.2f}); x{ratio:.2f}")
    finally:
        for path in envelopes.values():
            os.unlink(path)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--only-round-trips", action="store_true")
    parser.add_argument("--binary", help="the application to measure (default: BUILD/terrace), e.g. an older build")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    binary = os.path.abspath(options.binary) if options.binary else os.path.join(build, "terrace")

    home = AppHome("terrace-bench-")
    home.accept_agreement()
    stand_in = standin.StandIn(standin.build_schedule_document(), ("BRA", "MAR"))
    env = home.env(os.environ, **standin.endpoint_env(stand_in.url))
    ledger = ProcessLedger()
    driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, ledger)
    failure = None
    try:
        for run in range(1 if options.only_round_trips else 3):
            start = time.monotonic()
            session = Session(driver, binary)
            # The first frame after load: two animation frames after the document completed.
            session.driver.request("POST", f"/session/{session.id}/execute/async", {
                "script": "const d = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => d(1)));",
                "args": []})
            if not options.only_round_trips:
                print(f"WebDriver session to first render (run {run + 1}, not a start-up figure): "
                      f"{(time.monotonic() - start) * 1000:.0f} ms")
            if run < 2 and not options.only_round_trips:
                session.close()
        round_trips(session, build, env, options.runs, options.calls)
        if not options.only_round_trips:
            time.sleep(5)
            # terrace and its WebKit processes (neither the driver nor the launcher between them).
            if session.exit_status() is not None:
                raise ProgramEnded(session.unasked_end() or "terrace ended before its memory was read")
            total = sum(rss_kib(pid) for pid in [session.pid] + descendants_of(session.pid))
            print(f"idle resident memory (terrace + WebKit processes): {total / 1024:.1f} MiB")
        session.close()
    except ProgramEnded as ended:
        failure = str(ended)
    finally:
        driver.stop()
        ledger.end_all()
        stand_in.stop()
        shutil.rmtree(home.root, ignore_errors=True)
    # Also an end while the benchmark was ending the program, should it have been a crash.
    ended = [failure] if failure else ledger.unasked_ends()
    if ended:
        print("\nFAILED: a program ended by itself:")
        for line in ended:
            print(f"  {line}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
