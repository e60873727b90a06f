#!/usr/bin/env python3
"""Resident memory of the real application's process (terrace alone, not its WebKit processes)
around a run of hostile documents (not a test; run by hand). For each document the application
starts afresh on the real schedule from a loopback stand-in; then the stand-in switches to the
hostile document and the page asks for it three times, as it would: `reload_schedule` for the
schedule documents (the page itself then reloads what "schedule-ready" announces),
`backfill_scores` for football-data, `ai_ask` for the AI answer.

Printed per document, in MiB: before (idle on the real schedule), peak (VmHWM of the process,
reset just before the first hostile call) and settled (5 s after the last call).

A document that ends the application (a crash, or the kernel's out-of-memory kill) is a failure,
not a missing figure: the line says how it ended (its signal or exit status), the other documents
go on, and the benchmark exits with status 1 at the end.

usage: xvfb-run -a -s "-screen 0 1920x1080x24" tests/run-with-keyring.sh \\
       bench/hostile_app_memory.py build [--binary other/terrace]
"""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
import standin  # noqa: E402
from harness import AppHome, Driver, ProcessLedger, ProgramEnded, Session, wait_status_text  # noqa: E402

REAL_ANSWER = standin.AI_ANSWER


def million_empty_matches():
    return b'{"matches":[' + b",".join([b"{}"] * 1_000_000) + b"]}"


def long_team_name():
    return (b'{"matches":[{"num":1,"date":"2026-06-11","team1":"' + b"x" * (10 << 20)
            + b'","team2":"Mexico","group":"Group A"}]}')


def status_mib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def invoke(session, cmd, args=None):
    """The page's call, waited for however long the application takes (an import of a million
    rows takes minutes); the outcome itself does not matter here."""
    body = """
        const done = arguments[arguments.length - 1];
        window.__TERRACE__.invoke(arguments[0], arguments[1]).then(() => done(1), () => done(0));"""
    session.driver.request("POST", f"/session/{session.id}/execute/async",
                           {"script": body, "args": [cmd, args or {}]}, timeout=1800)


def hostile_schedule(body):
    def serve(stand_in):
        stand_in.schedule_body = body

    def ask(session):
        invoke(session, "reload_schedule")
    return serve, ask


def hostile_football_data(stand_in):
    stand_in.football_data_body = million_empty_matches()


def ask_football_data(session):
    invoke(session, "backfill_scores")


def hostile_ai(stand_in):
    standin.AI_ANSWER = "x" * (10 << 20)


def ask_ai(session):
    invoke(session, "ai_ask", {"question": "墨西哥状态如何？"})


DOCUMENTS = (
    ("schedule, the real document (yardstick)", lambda stand_in: None, lambda session: invoke(session, "reload_schedule")),
    ("schedule, a million empty matches (3 MB)", *hostile_schedule(million_empty_matches())),
    ("schedule, a 10 MB team name", *hostile_schedule(long_team_name())),
    ("football-data, a million empty matches (3 MB)", hostile_football_data, ask_football_data),
    ("AI answer of 10 MB", hostile_ai, ask_ai),
)


def measure(binary, label, serve, ask):
    standin.AI_ANSWER = REAL_ANSWER
    home = AppHome("terrace-hostile-")
    home.accept_agreement()
    stand_in = standin.StandIn(standin.build_schedule_document(), ("BRA", "MAR"))
    env = home.env(os.environ, FOOTBALL_DATA_TOKEN="token", **standin.endpoint_env(stand_in.url))
    ledger = ProcessLedger()
    driver = Driver(shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", env, ledger)
    try:
        session = Session(driver, binary)
        session.driver.request("POST", f"/session/{session.id}/timeouts", {"script": 1800 * 1000})
        deadline = time.time() + 60
        while len(session.value("get_schedule", {})) < 104:
            if time.time() > deadline:
                raise RuntimeError("the schedule never arrived")
            time.sleep(0.5)
        session.value("save_ai_config", {"input": {"provider": "openai", "baseUrl": stand_in.url,
                                                   "model": "m", "apiKey": "k"}})
        time.sleep(3)
        pid = session.pid
        status = session.exit_status()
        if status is not None:
            raise ProgramEnded(f"the application ended on the real schedule: {wait_status_text(status)}")
        before = status_mib(pid, "VmRSS")
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        serve(stand_in)
        for _ in range(3):
            ask(session)
        time.sleep(5)
        status = session.exit_status()
        if status is not None:
            raise ProgramEnded(f"the application ended: {wait_status_text(status)}")
        peak, settled = status_mib(pid, "VmHWM"), status_mib(pid, "VmRSS")
        print(f"{label:48} before {before:7.1f}  peak {peak:7.1f}  settled {settled:7.1f} MiB", flush=True)
        session.close()
    except ProgramEnded as ended:
        print(f"{label:48} FAILED, {ended}", flush=True)
        return str(ended)
    finally:
        driver.stop()
        ledger.end_all()
        stand_in.stop()
        shutil.rmtree(home.root, ignore_errors=True)
    # Also an end while the benchmark was ending it, should that have been a crash.
    ended = ledger.unasked_ends()
    if ended:
        print(f"{label:48} FAILED, {'; '.join(ended)}", flush=True)
        return "; ".join(ended)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--binary", help="the application to measure (default: BUILD/terrace), e.g. an older build")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary) if options.binary else os.path.join(os.path.abspath(options.build), "terrace")
    failures = []
    for label, serve, ask in DOCUMENTS:
        failure = measure(binary, label, serve, ask)
        if failure:
            failures.append(f"{label}: {failure}")
    if failures:
        print(f"\nFAILED: the application ended by itself on {len(failures)} document(s):")
        for line in failures:
            print(f"  {line}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
