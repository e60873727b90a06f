#!/usr/bin/env python3
"""Figures of the real application under Xvfb (not a test; run by hand): command round trips
measured inside the page for a small and a 40 KB answer, and the resident memory of the process with
its WebKit processes. The session times it prints include WebKitWebDriver's own work and are no
start-up figures: those come from bench/startup_bench.py.

usage: xvfb-run -a bench/app_bench.py build/terrace
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from harness import Driver, ProcessLedger, Session, descendants_of  # noqa: E402

ROUND_TRIPS = """
const done = arguments[arguments.length - 1];
(async () => {
  const name = "x".repeat(arguments[0]);
  const times = [];
  const begin = Date.now();
  for (let i = 0; i < 1000; i++) {
    const start = performance.now();
    await window.__TERRACE__.invoke("greet", { name });
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  done([times[499], times[989], (Date.now() - begin) / 1000]);
})();
"""


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    binary = os.path.abspath(sys.argv[1])
    home = tempfile.mkdtemp(prefix="terrace-bench-")
    env = dict(os.environ, TERRACE_AUTOMATION="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "share"))
    ledger = ProcessLedger()
    driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, ledger)
    try:
        for run in range(3):
            start = time.monotonic()
            session = Session(driver, binary)
            # The first frame after load: two animation frames after the document completed.
            session.driver.request("POST", f"/session/{session.id}/execute/async", {
                "script": "const d = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => d(1)));",
                "args": []})
            print(f"WebDriver session to first render (run {run + 1}, not a start-up figure): "
                  f"{(time.monotonic() - start) * 1000:.0f} ms")
            if run < 2:
                session.close()
        for size in (10, 40 * 1024):
            p50, p99, mean = session.driver.request("POST", f"/session/{session.id}/execute/async",
                                              {"script": ROUND_TRIPS, "args": [size]})["value"]
            print(f"round trip, answer of {size} bytes: p50 {p50:.1f} ms, p99 {p99:.1f} ms, mean {mean:.3f} ms "
                  "(the page clock is coarsened to whole milliseconds)")
        time.sleep(5)
        # Everything the driver started: terrace and its WebKit processes (the driver itself is
        # not counted).
        total = sum(rss_kib(pid) for pid in descendants_of(driver.process.pid))
        print(f"idle resident memory (terrace + WebKit processes): {total / 1024:.1f} MiB")
        session.close()
    finally:
        driver.stop()
        ledger.end_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
