#!/usr/bin/env python3
"""What keeping the application open costs in CPU (not a test; run by hand under Xvfb): the CPU time
of the whole process tree (the program, its WebKit web and network processes and the launchers
between them; utime + stime from /proc/<pid>/stat) over a window of `--seconds` after the page has
settled, as a share of one core, in these states:

- overview, no match live          the main window on "/overview", nothing being played;
- overview, a match live           the same with one match live (the sidebar badge and the featured
                                   match show the pulsing live marker);
- scores page, a match live        "/scores" with the live tab's marker;
- main hidden, ticker open, live   `toggle_ticker`, then the main window closed (hidden);
- every other page, a match live   with --all-pages: each remaining route in turn;
- goals on the scores page         with --goals M: M minutes on "/scores" with the ticker open, the
                                   stand-in's live score going up by one every --goal-every seconds
                                   (the page asks for fresh scores every 30 s), with the tree's PSS
                                   and private memory at the start and the end.

Beside them, in the same run, the bare web-view window (bench/bare/bare_webview.cpp) showing its
static screen, measured the same way; the states run interleaved with it, `--runs` times each.
Printed are medians with min-max, and each state's difference to the bare window.

Every start gets a fresh HOME with the agreement accepted; every outside host is the loopback
stand-in of tests/app/standin.py, whose schedule holds a match that kicked off an hour ago and
whose football-data answer reports it in play (read with a throw-away token from the environment,
so only the live starts see it). The states are reached through WebKitWebDriver
(TERRACE_AUTOMATION=1); the driver is idle while a window is sampled.

With --reference other/terrace (for example a build of an earlier commit) the states of that program
run too, interleaved in the same runs, and are printed beside the measured program's.

A program that ends by itself (a crash) is a failure, not a missing figure: the run says in which
state it ended and how (the signal, or the exit status, as the launcher of tests/app/harness.py
records it), the other states and runs go on, and the benchmark exits with status 1 at the end.

usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench/live_cpu_bench.py build [--seconds 60]
       [--settle 10] [--runs 3] [--all-pages] [--goals 10 --goal-every 120] [--binary other/terrace]
       [--reference earlier/terrace]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
import standin  # noqa: E402
from harness import AppHome, Driver, ProcessLedger, Session, descendants_of, status_text, wait_status_text  # noqa: E402
from startup_bench import end_group, name_of, tree_memory_mib  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
LIVE_TEAMS = ("BRA", "MAR")
OTHER_PAGES = ("/schedule", "/standings", "/bracket", "/analysis", "/predict", "/teams", "/settings", "/about")


# ---------------------------------------------------------------------------------------------
# CPU of a process tree


def cpu_ticks(pid):
    """utime + stime of one process in clock ticks; none once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def tree_ticks(root):
    ticks = {}
    for pid in [root] + descendants_of(root):
        value = cpu_ticks(pid)
        if value is not None:
            ticks[pid] = value
    return ticks


class ProgramEnded(Exception):
    """A program ended by itself in `state`, `when` ("during the window"), `how` ("killed by
    SIGTRAP", "exit status 1")."""

    def __init__(self, state, how, when):
        self.state = state
        self.text = f"the program ended {when}: {how}"
        super().__init__(f"{state}: {self.text}")


class RootGone(Exception):
    pass


def tree_cpu_percent(root, seconds):
    """The tree's CPU over `seconds` as a percentage of one core, and its process names. A process
    that appears during the window counts from zero."""
    before = tree_ticks(root)
    start = time.monotonic()
    time.sleep(seconds)
    after = tree_ticks(root)
    elapsed = time.monotonic() - start
    if root not in after:
        # Its processes' time is gone with them: the caller says how it ended.
        raise RootGone()
    used = sum(value - before.get(pid, 0) for pid, value in after.items())
    return 100.0 * used / TICKS / elapsed, sorted(name_of(pid) for pid in after)


# ---------------------------------------------------------------------------------------------
# The two programs


BARE = "bare window, static screen"


def bare_sample(build, base_env, options, emit):
    """The bare window's static screen: started, left to settle, sampled, ended."""
    home = AppHome("terrace-cpu-bare-")
    env = home.env(base_env)
    env.pop("TERRACE_AUTOMATION", None)
    process = subprocess.Popen([os.path.join(build, "bench", "bare_webview")], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(options.settle)
        if process.poll() is not None:
            raise ProgramEnded(BARE, status_text(process.returncode), "while it settled")
        try:
            figure = tree_cpu_percent(process.pid, options.seconds)
        except RootGone:
            figure = None
        # Our own child stays a zombie until it is waited for, so its end shows here.
        if process.poll() is not None or figure is None:
            raise ProgramEnded(BARE, status_text(process.poll()), "during the window")
        emit(BARE, *figure)
    finally:
        end_group(process)
        shutil.rmtree(home.root, ignore_errors=True)


class Terrace:
    """One start of the application under WebKitWebDriver, on a fresh HOME and the stand-in."""

    def __init__(self, binary, base_env, stand_in, live, state):
        self.home = AppHome("terrace-cpu-")
        self.home.accept_agreement()
        extra = standin.endpoint_env(stand_in.url)
        if live:
            extra["FOOTBALL_DATA_TOKEN"] = "bench-token-not-a-secret"
        env = self.home.env(base_env, **extra)
        self.ledger = ProcessLedger()
        self.driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, self.ledger)
        # The state being reached or measured, for the report should the program end.
        self.state = state
        self.started = False
        try:
            self.session = Session(self.driver, binary)
            # The application itself, below the launcher that records how it ends.
            self.root = self.session.pid
            if live:
                self.wait_live()
            self.navigate("/overview")
            self.started = True
        except BaseException as error:
            ended = self.ended(error)
            self.stop()
            if ended:
                raise ended from error
            raise

    def ended(self, error=None):
        """A ProgramEnded saying in which state and how the program ended, when it has ended; None
        while it runs."""
        for session in self.driver.sessions:
            status = session.exit_status(wait=5.0)
            if status is not None:
                where = ("during the window" if isinstance(error, RootGone)
                         else "while the state was reached" if self.started else "while it started")
                return ProgramEnded(self.state, wait_status_text(status), where)
        return None

    def wait_live(self):
        """The start-up preload does not ask football-data; a reload does, and turns the match live."""
        self.session.value("reload_schedule")
        deadline = time.time() + 30
        while not self.session.value("get_overview")["live"]:
            if time.time() > deadline:
                raise RuntimeError("the stand-in's match never turned live")
            time.sleep(0.5)

    def navigate(self, path):
        """Through the sidebar entry, as a user would (the sidebar must be expanded)."""
        moved = self.session.script("""
            const path = arguments[0];
            const labels = {'/overview': '今日概览', '/schedule': '赛程', '/scores': '比分', '/standings': '积分榜',
              '/bracket': '淘汰赛', '/analysis': 'AI 分析', '/predict': '我的预测', '/teams': '球队',
              '/settings': '设置', '/about': '关于'};
            const entry = [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim().startsWith(labels[path]));
            if (!entry) return false;
            entry.click();
            return true;""", path)
        if not moved:
            raise RuntimeError(f"no sidebar entry for {path}")
        if not self.session.wait_for("return location.pathname === arguments[0];", path, timeout=10):
            raise RuntimeError(f"the page did not reach {path}")

    def live_badge(self):
        return self.session.script(
            "const b = document.querySelector('[data-testid=\"live-badge\"]'); return b ? b.textContent.trim() : null;")

    def sample(self, options):
        """The state's figure, once it has settled; a program that ends on the way raises
        ProgramEnded."""
        time.sleep(options.settle)
        status = self.session.exit_status()
        if status is not None:
            raise ProgramEnded(self.state, wait_status_text(status), "while it settled")
        try:
            figure = tree_cpu_percent(self.root, options.seconds)
        except RootGone as gone:
            raise self.ended(gone) or ProgramEnded(self.state, "how is not known", "during the window")
        status = self.session.exit_status()
        if status is not None:
            raise ProgramEnded(self.state, wait_status_text(status), "during the window")
        return figure

    def hide_main_with_ticker(self):
        kind, value = self.session.invoke("toggle_ticker")
        if kind != "resolved":
            raise RuntimeError(f"toggle_ticker was rejected: {value!r}")
        kind, value = self.session.invoke("shell:window.close")
        if kind != "resolved":
            raise RuntimeError(f"closing the main window was rejected: {value!r}")

    def stop(self):
        session = getattr(self, "session", None)
        if session:
            session.close()
        self.driver.stop()
        self.ledger.end_all()
        shutil.rmtree(self.home.root, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Runs


def live_states(binary, base_env, stand_in, options, emit):
    """The live states of one start, in order, each handed to emit(state, percent, process names)."""
    app = Terrace(binary, base_env, stand_in, live=True, state="overview, a match live")
    try:
        if app.live_badge() is None and not app.session.wait_for(
                "return document.querySelector('[data-testid=\"live-badge\"]');", timeout=40):
            raise RuntimeError("the sidebar never showed the live badge")
        emit(app.state, *app.sample(options))
        app.state = "scores page, a match live"
        app.navigate("/scores")
        emit(app.state, *app.sample(options))
        if options.all_pages:
            for path in OTHER_PAGES:
                app.state = f"{path}, a match live"
                app.navigate(path)
                emit(app.state, *app.sample(options))
        app.state = "main hidden, ticker open, live"
        app.hide_main_with_ticker()
        emit(app.state, *app.sample(options))
    except ProgramEnded:
        raise
    except Exception as error:
        raise app.ended(error) or error
    finally:
        app.stop()


def quiet_overview(binary, base_env, stand_in, options, emit):
    app = Terrace(binary, base_env, stand_in, live=False, state="overview, no match live")
    try:
        live = app.session.value("get_overview")["live"]
        if live:
            raise RuntimeError(f"a match is live without football-data: {live!r}")
        emit(app.state, *app.sample(options))
    except ProgramEnded:
        raise
    except Exception as error:
        raise app.ended(error) or error
    finally:
        app.stop()


GOALS = "goals on the scores page"


def goals(binary, base_env, stand_in, options):
    """`--goals` minutes on the scores page with the ticker open and a goal every `--goal-every` s."""
    app = Terrace(binary, base_env, stand_in, live=True, state=GOALS)
    try:
        app.navigate("/scores")
        app.session.invoke("toggle_ticker")
        time.sleep(options.settle)
        memory_before = tree_memory_mib(app.root)[:2]
        before = tree_ticks(app.root)
        start = time.monotonic()
        scored = 1
        end = start + options.goals * 60
        while time.monotonic() < end:
            time.sleep(min(options.goal_every, max(0.0, end - time.monotonic())))
            status = app.session.exit_status()
            if status is not None:
                raise ProgramEnded(GOALS, wait_status_text(status),
                                   f"after {scored - 1} goals, {time.monotonic() - start:.0f} s into the window")
            if time.monotonic() < end:
                scored += 1
                stand_in.set_live_score(scored, 0)
        after = tree_ticks(app.root)
        elapsed = time.monotonic() - start
        if app.root not in after:
            raise app.ended(RootGone()) or ProgramEnded(GOALS, "how is not known", "during the window")
        used = sum(value - before.get(pid, 0) for pid, value in after.items())
        shown = app.session.value("get_overview")["live"]
        return (100.0 * used / TICKS / elapsed, memory_before, tree_memory_mib(app.root)[:2], scored - 1,
                shown[0].get("homeScore") if shown else None)
    except ProgramEnded:
        raise
    except Exception as error:
        raise app.ended(error) or error
    finally:
        app.stop()
        stand_in.set_live_score(1, 0)


def spread(values):
    return f"{statistics.median(values):5.2f} % ({min(values):.2f}-{max(values):.2f})"


def table(figures, order, options):
    bare = statistics.median(figures[BARE]) if figures.get(BARE) else None
    print(f"\nCPU of the process tree as a share of one core over {options.seconds:.0f} s windows, "
          f"{options.runs} runs, median (min-max); difference to the bare window's median\n")
    for state in order:
        values = figures[state]
        if not values:
            print(f"{state:48} {'no figure':28}   (0 of {options.runs} runs)")
            continue
        diff = "" if state.startswith("bare") or bare is None else f"   {statistics.median(values) - bare:+.2f} points"
        # A state whose program ended in some run has fewer figures than runs: say so beside them.
        count = "" if len(values) == options.runs else f"   ({len(values)} of {options.runs} runs)"
        print(f"{state:48} {spread(values):28}{diff}{count}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=60.0, help="length of each sampled window")
    parser.add_argument("--settle", type=float, default=10.0, help="wait after reaching a state")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--all-pages", action="store_true", help="also every other page with a match live")
    parser.add_argument("--goals", type=float, default=0.0, help="minutes on the scores page with goals")
    parser.add_argument("--goal-every", type=float, default=120.0, help="seconds between goals")
    parser.add_argument("--binary", help="the application to measure (default: BUILD/terrace)")
    parser.add_argument("--reference", help="another build of the application to measure beside it")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    binary = os.path.abspath(options.binary) if options.binary else os.path.join(build, "terrace")
    reference = os.path.abspath(options.reference) if options.reference else None
    base_env = dict(os.environ)

    stand_in = standin.StandIn(standin.build_schedule_document(), LIVE_TEAMS)
    figures = {}
    order = []
    goal_figures = []
    failures = []

    def known(state):
        if state not in figures:
            order.append(state)
            figures[state] = []

    def failed(run, label, ended):
        """A program that ended by itself: reported now and at the end; the next step goes on."""
        state = ended.state + label
        known(state)
        failures.append(f"{run}, {state}: {ended.text}")
        print(f"{run} {state}: FAILED, {ended.text}", flush=True)

    try:
        for run in range(options.runs):
            # Interleaved with the bare window, which goes first and last in turn.
            programs = [(binary, "")] + ([(reference, " [reference]")] if reference else [])
            steps = [(None, "", None)] + [(program, label, step) for program, label in programs
                                          for step in (quiet_overview, live_states)]
            if run % 2:
                steps = steps[1:] + steps[:1]
            for program, label, step in steps:
                def emit(state, percent, names, label=label):
                    state += label
                    known(state)
                    figures[state].append(percent)
                    print(f"run {run + 1} {state}: {percent:.2f} % over {len(names)} processes "
                          f"({', '.join(sorted(set(names)))})", flush=True)

                try:
                    if step is None:
                        bare_sample(build, base_env, options, emit)
                    else:
                        step(program, base_env, stand_in, options, emit)
                except ProgramEnded as ended:
                    failed(f"run {run + 1}", label, ended)
        for program, label in [(binary, "")] + ([(reference, " [reference]")] if reference else []):
            if options.goals > 0:
                try:
                    goal_figures.append((label, goals(program, base_env, stand_in, options)))
                except ProgramEnded as ended:
                    failed("goals", label, ended)
    finally:
        stand_in.stop()

    if figures:
        table(figures, order, options)
    for label, (percent, before, after, goals_scored, shown) in goal_figures:
        print(f"\n{options.goals:g} min on the scores page with the ticker open{label}, {goals_scored} goals "
              f"(one every {options.goal_every:g} s; the core shows {shown} at the end): {percent:.2f} % "
              f"of one core; PSS {before[0]:.0f} -> {after[0]:.0f} MiB, private {before[1]:.0f} -> {after[1]:.0f} MiB")
    if failures:
        print(f"\nFAILED: the program ended by itself {len(failures)} time(s); a state it ended in has no "
              "figure for that run, nor have the states after it in the same start:")
        for line in failures:
            print(f"  {line}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
