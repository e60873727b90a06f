#!/usr/bin/env python3
"""A long session of the whole application, as someone following a match leaves it open (not a
test; run by hand, it takes `--minutes`): one start on a fresh HOME with a match live and the
floating score window open, and for the whole session

- a page switch every `--switch-every` seconds through the sidebar, round every route;
- a goal every `--goal-every` seconds: the stand-in's football-data answer for the live match goes
  up by one, and the page is watched for it (the overview's featured score, read at each visit);
- `--late` late answers: `ai_ask` calls from the page against an AI stand-in that holds each answer
  back `--late-after` seconds, spread over the session; each must resolve in the page with the
  stand-in's text.

Every outside host is the loopback stand-in of tests/app/standin.py; the application runs under
WebKitWebDriver (TERRACE_AUTOMATION=1), and the AI profile's key goes to the desktop's secret store,
hence the keyring below. A line of progress is printed every minute. At the end the same process
must still be alive, answer `get_overview` with the last score and show it on the overview; then
what happened is printed: switches made, goals made and seen in the page, late answers resolved,
resident memory (VmRSS) of the program and of its whole process tree at the start and the end.

The exit status is 1 when the program ended during the session (its pid and, when the harness
recorded it, its signal are printed) or when any check failed, else 0.

usage: xvfb-run -a -s "-screen 0 1920x1080x24" tests/run-with-keyring.sh bench/app_soak.py build
       [--binary other/terrace] [--minutes 30] [--switch-every 3] [--goal-every 120] [--late 3]
       [--late-after 45]
"""

import argparse
import json
import os
import shutil
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
sys.dont_write_bytecode = True
import standin  # noqa: E402
from checks_stress import LIVE_TEAMS, ROUTES, open_ticker, wait_live  # noqa: E402
from harness import AppHome, Driver, ProcessLedger, Session, descendants_of  # noqa: E402

AI_KEY = "sk-soak-not-a-secret"
QUESTION = "巴西和摩洛哥谁的中场更强？（第 {} 问）"


class Ended(RuntimeError):
    """The program ended during the session."""


def rss_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def memory(pid):
    """VmRSS of the program and of the program with every process below it, in MiB."""
    return rss_mib(pid), sum(rss_mib(p) for p in [pid] + descendants_of(pid))


class Soak:
    def __init__(self, binary, options):
        self.binary = binary
        self.options = options
        self.stand_in = standin.StandIn(standin.build_schedule_document(), LIVE_TEAMS)
        self.stand_in.ai_delay = options.late_after
        self.home = AppHome("terrace-soak-")
        self.home.accept_agreement()
        env = self.home.env(os.environ, FOOTBALL_DATA_TOKEN="soak-token-not-a-secret",
                            **standin.endpoint_env(self.stand_in.url))
        self.ledger = ProcessLedger()
        self.driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, self.ledger)
        self.session = None
        self.pid = None
        self.switches = self.switch_misses = 0
        self.missed = []                 # (address before, [address, current entry] after) of a few misses
        self.scored = 1                  # the stand-in's live match starts at 1-0
        self.scores_seen = []            # home scores read on the overview, in the order first seen
        self.late_started = []           # (index, time it was asked)
        self.late_results = {}           # index -> (outcome, seconds the page waited)

    # The program

    def start(self):
        self.session = Session(self.driver, self.binary)
        self.pid = self.session.pid
        if not self.session.running():
            raise RuntimeError(f"{self.binary} is not running under the driver")
        live = wait_live(self.session)
        if live != [standin.LIVE_MATCH]:
            raise RuntimeError(f"the stand-in's match did not turn live: {live!r}")
        outcome, shown = open_ticker(self.session)
        if outcome != ("resolved", True) or not shown:
            raise RuntimeError(f"the floating score window did not open: {outcome!r}, shown {shown}")
        profile = {"provider": "openai_compatible", "baseUrl": self.stand_in.url, "model": "soak-model",
                   "apiKey": AI_KEY}
        status = self.session.value("save_ai_config", {"input": profile})
        if status.get("configured") is not True:
            raise RuntimeError(f"the AI profile was not saved: {status!r}")

    def alive(self):
        return self.session is not None and self.session.running()

    def check_alive(self):
        if not self.alive():
            raise Ended(f"the program (pid {self.pid}) ended")

    def how_it_ended(self):
        """What the launcher recorded of the program's end."""
        return self.session.unasked_end()

    # What the session does

    def switch(self):
        """Clicks the sidebar entry after the current one, as a user would, and waits for its page."""
        before, index = self.session.script("""
            const entries = [...document.querySelectorAll('nav button')];
            const index = (entries.findIndex((e) => e.getAttribute('aria-current') === 'page') + 1) % entries.length;
            const before = location.pathname;
            entries[index].click();
            return [before, index];""")
        # Drawn means the clicked entry is the current one, which the next switch starts from.
        reached = self.session.wait_for("""
            const entry = document.querySelectorAll('nav button')[arguments[1]];
            return location.pathname !== arguments[0] && entry && entry.getAttribute('aria-current') === 'page'
              ? location.pathname : null;""", before, index, timeout=10)
        self.switches += 1
        if reached not in ROUTES:
            self.switch_misses += 1
            if len(self.missed) < 10:
                self.missed.append((before, self.session.script("""
                    const entry = document.querySelector('nav button[aria-current="page"]');
                    return [location.pathname, entry ? entry.textContent.trim() : null];""")))
            return None
        return reached

    def read_score(self):
        """The featured score once the overview shows one, as (home, away), else None."""
        text = self.session.wait_for("""
            const score = document.querySelector('[data-testid="featured-score"]');
            const text = score ? score.textContent.replace(/\\s+/g, '') : '';
            return /^\\d+-\\d+$/.test(text) ? text : null;""", timeout=3)
        if not text:
            return None
        home, away = text.split("-")
        return int(home), int(away)

    def note_score(self, score):
        if score and score[0] not in self.scores_seen:
            self.scores_seen.append(score[0])

    def ask_late(self, index):
        """Starts an ai_ask from the page; the page keeps its outcome and how long it waited."""
        self.session.script("""
            const [index, question, matchId] = arguments;
            const kept = window.__soakLate = window.__soakLate || {};
            const asked = performance.now();
            kept[index] = null;
            window.__TERRACE__.invoke('ai_ask', {question, matchId})
              .then((v) => ['resolved', v], (e) => ['rejected', e])
              .then(([kind, value]) => { kept[index] = [kind, JSON.stringify(value), (performance.now() - asked) / 1000]; });""",
                            index, QUESTION.format(index + 1), standin.LIVE_MATCH)
        self.late_started.append((index, time.monotonic()))

    def collect_late(self):
        kept = self.session.script("return window.__soakLate || {};")
        for key, value in kept.items():
            index = int(key)
            if value is not None and index not in self.late_results:
                kind, text, waited = value
                self.late_results[index] = ((kind, json.loads(text) if text is not None else None), waited)

    # The session

    def run(self):
        options = self.options
        duration = options.minutes * 60
        begun = time.monotonic()
        end = begun + duration
        next_switch = begun + options.switch_every
        next_goal = begun + options.goal_every
        late_due = [begun + duration * (i + 1) / (options.late + 1) - options.late_after / 2
                    for i in range(options.late)]
        next_report = begun + 60
        while time.monotonic() < end:
            time.sleep(0.25)
            self.check_alive()
            now = time.monotonic()
            if now >= next_goal:
                self.scored += 1
                self.stand_in.set_live_score(self.scored, 0)
                next_goal += options.goal_every
            if late_due and now >= late_due[0]:
                late_due.pop(0)
                self.ask_late(len(self.late_started))
            if now >= next_switch:
                if self.switch() == "/overview":
                    self.note_score(self.read_score())
                next_switch = max(next_switch + options.switch_every, time.monotonic())
            if self.late_started:
                self.collect_late()
            if now >= next_report:
                self.report(now - begun)
                next_report += 60
        # A session too short to reach every late answer asks the rest now; each gets its time.
        for _ in late_due:
            self.ask_late(len(self.late_started))
        deadline = time.monotonic() + options.late_after + 30
        while len(self.late_results) < len(self.late_started) and time.monotonic() < deadline:
            time.sleep(1)
            self.check_alive()
            self.collect_late()

    def report(self, elapsed):
        main, tree = memory(self.pid)
        print(f"[{elapsed / 60:5.1f} min] switches {self.switches}, goals made {self.scored - 1}, "
              f"page showed {self.scores_seen[-1] if self.scores_seen else '-'}-0 at the last overview visit, "
              f"late answers {len(self.late_results)}/{len(self.late_started)} resolved; "
              f"RSS program {main:.0f} MiB, tree {tree:.0f} MiB", flush=True)

    def final_checks(self):
        """The same process answers with the last score, and the page shows it."""
        self.check_alive()
        # The scores page asks the core for fresh scores; the overview then shows what it stored.
        for _ in range(len(ROUTES)):
            if self.switch() == "/scores":
                break
        time.sleep(2)
        shown = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            for _ in range(len(ROUTES)):
                if self.switch() == "/overview":
                    break
            shown = self.read_score()
            self.note_score(shown)
            if shown == (self.scored, 0):
                break
            time.sleep(5)
        kind, overview = self.session.invoke("get_overview")
        live = overview.get("live") if kind == "resolved" else None
        core_score = (live[0].get("homeScore"), live[0].get("awayScore")) if live else None
        return kind, core_score, shown

    def stop(self):
        if self.session:
            self.session.close()
        self.driver.stop()
        self.ledger.end_all()
        self.stand_in.stop()
        shutil.rmtree(self.home.root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--binary", help="the application to run (default: BUILD/terrace)")
    parser.add_argument("--minutes", type=float, default=30.0)
    parser.add_argument("--switch-every", type=float, default=3.0, help="seconds between page switches")
    parser.add_argument("--goal-every", type=float, default=120.0, help="seconds between goals")
    parser.add_argument("--late", type=int, default=3, help="late answers during the session")
    parser.add_argument("--late-after", type=float, default=45.0, help="seconds the AI stand-in holds each answer")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary or os.path.join(options.build, "terrace"))
    # A stop request unwinds through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    soak = Soak(binary, options)
    failures = []
    ended = None
    memory_start = memory_end = None
    began = time.monotonic()
    try:
        soak.start()
        # The start figure is taken once the first screen has settled, not while WebKit still loads it.
        time.sleep(10)
        soak.check_alive()
        memory_start = memory(soak.pid)
        print(f"{binary} (pid {soak.pid}): a match live, the ticker open; {options.minutes:g} min, a switch every "
              f"{options.switch_every:g} s, a goal every {options.goal_every:g} s, {options.late} answers held back "
              f"{options.late_after:g} s", flush=True)
        soak.run()
        kind, core_score, shown = soak.final_checks()
        memory_end = memory(soak.pid)
        final = (soak.scored, 0)
        if kind != "resolved" or core_score != final:
            failures.append(f"get_overview after the session: {kind}, live score {core_score}, expected {final}")
        if shown != final:
            failures.append(f"the overview shows {shown} at the end, expected {final}")
    except Exception as error:  # the driver's refusals once the program has gone end up here too
        if not soak.alive() and soak.pid is not None:
            ended = soak.how_it_ended() or f"the program (pid {soak.pid}) ended; how is not known"
        else:
            failures.append(f"the session broke off: {error!r}")
    finally:
        if memory_end is None and soak.alive():
            memory_end = memory(soak.pid)
        elapsed = time.monotonic() - began
        try:
            soak.stop()
        except Exception as error:  # the report below matters more than a clean-up that failed
            print(f"clean-up: {error!r}")

    goals = soak.scored - 1
    seen = [score for score in soak.scores_seen if score > 1]
    resolved = [(i, result) for i, result in sorted(soak.late_results.items())
                if result[0] == ("resolved", standin.AI_ANSWER) and result[1] >= options.late_after - 5]
    if ended is None:
        if soak.switch_misses:
            failures.append(f"{soak.switch_misses} of {soak.switches} switches did not reach a page: {soak.missed}")
        if sorted(seen) != list(range(2, goals + 2)):
            failures.append(f"goals seen in the page: scores {seen}, expected 2..{goals + 1}")
        if len(resolved) != options.late or len(soak.late_started) != options.late:
            failures.append(f"late answers: {len(soak.late_started)} asked, {len(resolved)} resolved with the "
                            f"stand-in's text after >= {options.late_after - 5:g} s: {soak.late_results!r}")

    print(f"\n{binary}, {elapsed / 60:.1f} min in all")
    print(f"  program            pid {soak.pid}, " + ("still running at the end" if ended is None else f"ENDED: {ended}"))
    print(f"  page switches      {soak.switches} ({soak.switch_misses} did not reach a page)")
    print(f"  goals              {goals} made, {len(seen)} seen in the page (home scores seen: {soak.scores_seen})")
    waited = ", ".join(f"{result[1]:.1f} s" for _, result in sorted(soak.late_results.items())) or "-"
    print(f"  late answers       {len(resolved)} of {len(soak.late_started)} resolved with the stand-in's text; "
          f"waited {waited}")
    if memory_start:
        end_text = f"{memory_end[0]:.0f} MiB, tree {memory_end[1]:.0f} MiB" if memory_end else "not measured"
        print(f"  resident memory    start {memory_start[0]:.0f} MiB, tree {memory_start[1]:.0f} MiB; end {end_text}")
    for failure in failures:
        print(f"  FAILED: {failure}")
    if ended is not None or failures:
        return 1
    print("  every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
