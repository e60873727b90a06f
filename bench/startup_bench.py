#!/usr/bin/env python3
"""Start-up figure (not a test; run by hand): from exec to the first contentful paint of the page in
`main`, median of several runs, beside a bare web-view window that loads a static page from a custom
scheme (bench/bare/bare_webview.cpp) in the same run.

Both times are the page's own paint time (performance.timeOrigin + the first-contentful-paint entry)
minus the moment the kernel started the process, so the tools that launch and observe the programs
add nothing to either figure.

usage: xvfb-run -a bench/startup_bench.py build [runs]
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from harness import Driver, ProcessLedger, Session, descendants_of  # noqa: E402

HZ = os.sysconf("SC_CLK_TCK")


def exec_epoch_ms(pid):
    """The epoch time (ms) at which the process was started, from its start time since boot."""
    with open(f"/proc/{pid}/stat") as f:
        started_after_boot = int(f.read().rsplit(")", 1)[1].split()[19]) / HZ
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    return (time.time() - (uptime - started_after_boot)) * 1000


def _name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


PAINT = """
const done = arguments[arguments.length - 1];
const look = () => {
  const fcp = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
  if (fcp) done([performance.timeOrigin, fcp.startTime]); else setTimeout(look, 20);
};
look();
"""


def bare_run(build):
    process = subprocess.Popen([os.path.join(build, "bench", "bare_webview")], stdout=subprocess.PIPE, text=True)
    started = exec_epoch_ms(process.pid)
    painted = float(process.stdout.readline())
    process.wait(10)
    return painted - started


def terrace_run(build, driver):
    session = Session(driver, os.path.join(build, "terrace"))
    try:
        apps = [pid for pid in descendants_of(driver.process.pid) if _name(pid) == "terrace"]
        started = exec_epoch_ms(apps[0])
        origin, paint = driver.request("POST", f"/session/{session.id}/execute/async",
                                       {"script": PAINT, "args": []})["value"]
        print(f"  terrace: navigation starts {origin - started:.0f} ms after exec, first paint {paint:.0f} ms later")
        return origin + paint - started
    finally:
        session.close()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    home = tempfile.mkdtemp(prefix="terrace-startup-")
    data = os.path.join(home, "share", "com.terrace.app")
    os.makedirs(data)
    # The layout is what counts as the first render: accept the agreement beforehand.
    with open(os.path.join(data, "settings.json"), "w") as f:
        json.dump({"agreement_accepted_version": "v1.1"}, f)
    refused = "http://127.0.0.1:9"
    env = dict(os.environ, TERRACE_AUTOMATION="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "share"),
               TERRACE_DATA_URL=refused, TERRACE_SCHEDULE_MIRROR_URL=refused, TERRACE_SCHEDULE_RAW_URL=refused)
    ledger = ProcessLedger()
    driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, ledger)
    bare, app = [], []
    try:
        for _ in range(runs):
            bare.append(bare_run(build))
            app.append(terrace_run(build, driver))
    finally:
        driver.stop()
        ledger.end_all()
        shutil.rmtree(home, ignore_errors=True)
    b, a = statistics.median(bare), statistics.median(app)
    print(f"bare web view: median {b:.0f} ms over {runs} runs ({', '.join(f'{x:.0f}' for x in bare)})")
    print(f"terrace:       median {a:.0f} ms over {runs} runs ({', '.join(f'{x:.0f}' for x in app)})")
    print(f"ratio: {a / b:.2f}x")


if __name__ == "__main__":
    main()
