#!/usr/bin/env python3
"""Start-up and memory figures of the real application beside a bare web-view window (not a test;
run by hand under Xvfb):

- exec -> layout on screen and exec -> data shown, seen on the X screen by bench/probe/screen_probe
  (the first frame in which a region shows its colour), the same detector and regions for both
  programs: the bare window (bench/bare/bare_webview.cpp) draws a sidebar and, once its data answer
  has arrived, a block where Terrace's overview shows its first data row;
- idle PSS of all processes (the program and its WebKit web and network processes, summed from
  /proc/<pid>/smaps_rollup) a few seconds after the data is shown;
- the PSS added by opening the ticker window: a separate step that drives `toggle_ticker` through
  WebKitWebDriver with TERRACE_AUTOMATION=1 (it is not a start-up figure).

Every start gets a fresh HOME. Terrace's has the agreement accepted and the schedule cached in app.db
(imported once from tests/fixtures/worldcup-2026.json through the loopback stand-in); every outside
address refuses. The configurations run interleaved, n times each; the figures are medians with
min-max. A ratio is taken per run, each figure over the bare window's figure of the same run, and
printed as the median of those ratios with their min-max.

A program that ends by itself (a crash) is a failure, not a missing figure: the run says which
program ended and how (its signal or exit status), the other runs go on, and the benchmark exits
with status 1 at the end.

usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench/startup_bench.py [build] [runs]
       environment: BENCH_CONFIGS=bare,terrace,terrace-nocomp (the default), or any of these and
       terrace-keys (a settings.json of 200,000 keys)
"""

import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
import standin  # noqa: E402
from harness import (AppHome, Driver, ProcessLedger, ProgramEnded, Session, descendants_of, refusing_port,  # noqa: E402
                     status_text, wait_status_text)

SCREEN = (1920, 1080)
WINDOW = (1330, 830)            # both programs open a centred, undecorated window of this size
ORIGIN = ((SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2)

# Regions relative to the window, with the colour each shows once it is there. The bare page draws
# the same colours in the same places (bench/bare/bare_webview.cpp).
# The sidebar's empty lower part, and the inside of the overview's first card (the next match),
# which appears only once the overview's answers are in.
LAYOUT = ("layout", (100, 560, 120, 150), "0f1714")
DATA = ("data", (270, 180, 55, 120), "1b271f")

SETTLE_S = 4.0                  # idle time after the data is shown before memory is read
TIMEOUT_MS = 30000


# ---------------------------------------------------------------------------------------------
# Processes and memory


def memory_kib(pid):
    """(PSS, private) of a process in KiB. PSS shares each library page among every process on the
    machine that maps it, so it moves with whatever else runs; the private part does not."""
    pss = private = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
                elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                    private += int(line.split()[1])
    except OSError:
        pass
    return pss, private


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def tree_memory_mib(root):
    """PSS and private memory of a process and everything below it (WebKit's web and network
    processes, and the sandbox launchers between them), in MiB, with the processes' names."""
    pids = [root] + descendants_of(root)
    figures = [memory_kib(pid) for pid in pids]
    return (sum(f[0] for f in figures) / 1024, sum(f[1] for f in figures) / 1024,
            sorted(name_of(p) for p in pids))


def end_group(process):
    """Ends the process group the benchmark started (each program runs in a session of its own)."""
    for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(wait)
            time.sleep(0.3)       # the web processes notice their parent's end
            return
        except subprocess.TimeoutExpired:
            continue


# ---------------------------------------------------------------------------------------------
# The two programs


def terrace_template(build, base_env):
    """A HOME with the agreement accepted and the schedule imported into app.db, made once."""
    home = AppHome("terrace-bench-template-")
    home.accept_agreement()
    stand_in = standin.StandIn(standin.build_schedule_document(), ("BRA", "MAR"))
    env = home.env(base_env, **standin.endpoint_env(stand_in.url))
    env.pop("TERRACE_AUTOMATION", None)
    process = subprocess.Popen([os.path.join(build, "terrace")], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 60
        while time.time() < deadline:
            try:
                if os.path.exists(home.database) and home.query("SELECT COUNT(*) FROM matches")[0][0] >= 100:
                    break
            except sqlite3.Error:
                pass
            if process.poll() is not None:
                break
            time.sleep(0.3)
        else:
            raise RuntimeError("the schedule never reached app.db")
        time.sleep(1.0)
        if process.poll() is not None:
            raise ProgramEnded(f"Terrace, importing the schedule for the template home, "
                               f"ended: {status_text(process.returncode)}")
    finally:
        end_group(process)
        stand_in.stop()
    return home


def fresh_home(template, base_env, prefix):
    home = AppHome(prefix)
    if template:
        shutil.rmtree(home.root)
        shutil.copytree(template.root, home.root)
    nowhere = f"http://127.0.0.1:{refusing_port()}"
    env = home.env(base_env, **standin.endpoint_env(nowhere))
    # Start-up runs are plain starts: no automation.
    env.pop("TERRACE_AUTOMATION", None)
    return home, env


CONFIGS = {
    "bare": {"label": "bare window, acceleration NEVER", "program": "bare", "env": {}},
    "terrace": {"label": "Terrace", "program": "terrace", "env": {}},
    "terrace-nocomp": {"label": "Terrace, WEBKIT_DISABLE_COMPOSITING_MODE=1", "program": "terrace",
                       "env": {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}},
    # The store file read at start-up: one key in the real file, 200,000 here (3.8 MB).
    "terrace-keys": {"label": "Terrace, settings.json of 200,000 keys", "program": "terrace", "env": {},
                     "settings_keys": 200000},
}


def write_many_keys(home, keys):
    """A settings.json with the agreement accepted and `keys` - 1 more keys."""
    entries = ['"agreement_accepted_version":"v1.1"'] + [f'"key-{i}":{i}' for i in range(1, keys)]
    with open(os.path.join(home.data_dir, "settings.json"), "w") as f:
        f.write("{" + ",".join(entries) + "}")


def region_arg(region):
    name, (x, y, w, h), colour = region
    return f"{name}:{ORIGIN[0] + x},{ORIGIN[1] + y},{w},{h}:{colour}"


def one_start(build, config, template, base_env):
    """Starts one program and returns (layout ms, data ms, idle PSS MiB, private MiB, process names)."""
    terrace = config["program"] == "terrace"
    home, env = fresh_home(template if terrace else None, base_env, "terrace-bench-")
    env.update(config["env"])
    if config.get("settings_keys"):
        write_many_keys(home, config["settings_keys"])
    binary = os.path.join(build, "terrace") if terrace else os.path.join(build, "bench", "bare_webview")
    probe = subprocess.Popen([os.path.join(build, "bench", "screen_probe"), "--timeout", str(TIMEOUT_MS),
                              region_arg(LAYOUT), region_arg(DATA)], stdout=subprocess.PIPE, text=True)
    process = None
    try:
        assert probe.stdout.readline().strip() == "ready"
        started = time.time() * 1000
        process = subprocess.Popen([binary], env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = {}
        for line in probe.stdout:
            name, at = line.split()
            seen[name] = None if at == "none" else float(at) - started
            if len(seen) == 2:
                break
        probe.wait(5)
        time.sleep(SETTLE_S)
        pss, private, names = tree_memory_mib(process.pid)
        # Our own child stays until it is waited for, a zombie without memory: its end shows here.
        if process.poll() is not None:
            raise ProgramEnded(f"the program ended before its memory was read: {status_text(process.returncode)}")
        return seen.get("layout"), seen.get("data"), pss, private, names
    finally:
        if probe.poll() is None:
            probe.kill()
            probe.wait()
        if process:
            end_group(process)
        shutil.rmtree(home.root, ignore_errors=True)


def ticker_cost(build, template, base_env, extra_env):
    """PSS of Terrace with its processes before and after `toggle_ticker`, under WebKitWebDriver."""
    home, env = fresh_home(template, base_env, "terrace-bench-ticker-")
    env.update(extra_env, TERRACE_AUTOMATION="1")
    ledger = ProcessLedger()
    driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, ledger)
    try:
        session = Session(driver, os.path.join(build, "terrace"))
        try:
            time.sleep(SETTLE_S)
            before = tree_memory_mib(session.pid)
            kind, value = session.invoke("toggle_ticker")
            if kind != "resolved":
                raise RuntimeError(f"toggle_ticker was rejected: {value!r}")
            time.sleep(SETTLE_S)
            after = tree_memory_mib(session.pid)
            status = session.exit_status()
            if status is not None:
                raise ProgramEnded(f"the program ended before its memory was read: {wait_status_text(status)}")
            return after[0] - before[0], after[1] - before[1]
        finally:
            session.close()
    finally:
        driver.stop()
        ledger.end_all()
        shutil.rmtree(home.root, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Figures


def spread(values, unit):
    values = [v for v in values if v is not None]
    if not values:
        return "none"
    return f"{statistics.median(values):.0f} {unit} ({min(values):.0f}-{max(values):.0f})"


def per_run_ratios(values, reference):
    """Each run's figure over the bare window's figure of the same run (the two start one after the
    other, so they share the machine's load); runs where either side has no figure are left out."""
    return [v / r for v, r in zip(values, reference) if v is not None and r]


def ratio(values, reference):
    """Median of the per-run ratios with their min-max."""
    ratios = per_run_ratios(values, reference)
    if not ratios:
        return "-"
    return f"x{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    names = os.environ.get("BENCH_CONFIGS", "bare,terrace,terrace-nocomp").split(",")
    base_env = dict(os.environ)
    try:
        template = terrace_template(build, base_env)
    except ProgramEnded as ended:
        print(f"FAILED: {ended}")
        return 1
    results = {name: {"layout": [], "data": [], "pss": [], "private": []} for name in names}
    ticker = {name: [] for name in names if CONFIGS[name]["program"] == "terrace"
              and not CONFIGS[name].get("settings_keys")}
    failures = []
    try:
        for run in range(runs):
            # Interleaved, and each run starts with a different configuration.
            order = names[run % len(names):] + names[:run % len(names)]
            for name in order:
                try:
                    layout, data, pss, private, processes = one_start(build, CONFIGS[name], template, base_env)
                except ProgramEnded as ended:
                    # A crash is a failure of the run, and leaves no figure behind.
                    failures.append(f"run {run + 1} {name}: {ended}")
                    print(f"run {run + 1} {name}: FAILED, {ended}", flush=True)
                    layout = data = pss = private = None
                else:
                    print(f"run {run + 1} {name}: layout {layout and round(layout)} ms, data {data and round(data)} "
                          f"ms, PSS {pss:.0f} MiB, private {private:.0f} MiB over {len(processes)} processes",
                          flush=True)
                for key, value in (("layout", layout), ("data", data), ("pss", pss), ("private", private)):
                    results[name][key].append(value)
        for run in range(max(3, runs // 3)):
            for name in ticker:
                try:
                    cost = ticker_cost(build, template, base_env, CONFIGS[name]["env"])
                except ProgramEnded as ended:
                    failures.append(f"ticker {run + 1} {name}: {ended}")
                    print(f"ticker {run + 1} {name}: FAILED, {ended}", flush=True)
                    continue
                ticker[name].append(cost)
                print(f"ticker {run + 1} {name}: PSS +{cost[0]:.0f} MiB, private +{cost[1]:.0f} MiB", flush=True)
    finally:
        shutil.rmtree(template.root, ignore_errors=True)

    bare = results.get("bare")
    print(f"\n{runs} runs each, medians (min-max); ratio to the bare window: the median (min-max) of each run's"
          " figure over the bare window's of the same run\n")
    columns = (("layout", "exec -> layout", "ms"), ("data", "exec -> data", "ms"),
               ("pss", "idle PSS, all processes", "MiB"), ("private", "idle private memory", "MiB"))
    print(f"{'config':45}" + "".join(f" {title:>24}" for _, title, _ in columns))
    for name in names:
        r = results[name]
        print(f"{CONFIGS[name]['label']:45}" + "".join(f" {spread(r[key], unit):>24}" for key, _, unit in columns))
        if bare and name != "bare":
            print(f"{'  ratio to the bare window':45}" + "".join(f" {ratio(r[key], bare[key]):>24}" for key, _, _ in columns))
    for name, costs in ticker.items():
        print(f"opening the ticker, {CONFIGS[name]['label']}: PSS +{spread([c[0] for c in costs], 'MiB')},"
              f" private +{spread([c[1] for c in costs], 'MiB')}")
    if failures:
        print(f"\nFAILED: a program ended by itself {len(failures)} time(s):")
        for line in failures:
            print(f"  {line}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
