#!/usr/bin/env python3
"""Whole-application test: drives the real terrace binary through WebKitWebDriver.

The binary runs with TERRACE_AUTOMATION=1 and a fresh HOME and XDG directories; every check goes
through the real page channel (window.__TERRACE__) or reads what the application wrote. Every
outside host is a loopback stand-in. Run under a display and a private D-Bus session with an
unlocked keyring (tests/run-ctest.sh, or xvfb-run -a tests/run-with-keyring.sh python3 ...).

Scenarios, one application home each:
  A  sources served by the stand-in, dark desktop theme: the channel, app.db and the settings, the
     schedule import with its events, the read commands, predictions, analysis, the AI
     assistant, the page (also in a small window) and its theme, the tray's registration and the
     global shortcut with a live match; then a restart on the same home with every source
     refusing: the cache, the secrets and the web storage carry on, and the first reminder pass
     announces the match that kicks off in ten minutes.
  B  every source refusing, light desktop theme: schedule-error (and its notice, although the
     failure comes before the page listens), the light theme, the floating score window, a second
     start that hands over to the running one, and the global shortcut without a live match.
  S  a match live and the floating score window open (checks_stress.py): 300 page switches 100 ms
     apart through every entry of the sidebar; the same process then still answers a command and
     shows the overview's live match.
  U  the self-updater (checks_update.py): bad packages refused, then the update dialog installs
     a signed package over a copy of the test build and the restart runs it.
Then hostile and unusable store files (checks_readers.py), and start-ups that cannot go on
(checks_fatal_start.py: the error window, its title and the exit status after it is closed).

A fake desktop (fake_desktop_daemon) owns the notification service and the tray watcher on the
session bus for the whole run; it needs a bus of its own, which run-with-keyring.sh provides.

usage: app_test.py <path to terrace> [path to WebKitWebDriver] [path to fake_desktop_daemon]
"""

import datetime
import os
import shutil
import signal
import sys
import time

# The test runs from the source tree; it leaves no compiled files there.
sys.dont_write_bytecode = True

import checks_data  # noqa: E402  (after the setting above on purpose)
import checks_desktop  # noqa: E402
import checks_fatal_start  # noqa: E402
import checks_game  # noqa: E402
import checks_instance  # noqa: E402
import checks_page  # noqa: E402
import checks_recovery  # noqa: E402
import checks_readers  # noqa: E402
import checks_shell  # noqa: E402
import checks_stress  # noqa: E402
import checks_update  # noqa: E402
import checks_tray  # noqa: E402
import checks_round_trip  # noqa: E402
import standin  # noqa: E402
from harness import AppHome, Checks, Driver, ProcessLedger, Session, descendants_of, refusing_port

# A group-stage match that the stand-in's document moves into the future.
FUTURE_MATCH = 10
# The codes the core gives the two sides of the stand-in's live match (Brazil, Morocco).
LIVE_TEAMS = ("BRA", "MAR")
# A group-stage match (Netherlands v Japan) moved to kick off ten minutes after the test starts,
# inside the reminder's default lead of fifteen minutes.
REMINDER_MATCH = 11
REMINDER_TEAMS = ("荷兰", "日本")


def scenario_served(checks, binary, webdriver, ledger, base_env, desktop):
    home = AppHome("terrace-app-a-")
    home.accept_agreement()
    document = standin.build_schedule_document()
    kickoff = standin.kickoff_soon(document, REMINDER_MATCH, 10)
    beijing = (kickoff + datetime.timedelta(hours=8)).strftime("%Y-%m-%d %H:%M")
    reminder_body = f"{REMINDER_TEAMS[0]} vs {REMINDER_TEAMS[1]} 将于北京时间 {beijing} 开赛"
    stand_in = standin.StandIn(document, LIVE_TEAMS)
    outside = checks_shell.OutsideSite()
    # WebKitGTK derives prefers-color-scheme from the GTK settings of the view.
    home.desktop_prefers_dark(True)
    env = home.env(base_env, **standin.endpoint_env(stand_in.url))
    driver = None
    try:
        driver = Driver(webdriver, env, ledger)
        mark = desktop.mark()
        session = Session(driver, binary)
        try:
            checks.guarded("the tray check", checks_desktop.tray_registers, checks, desktop, mark)
            tray = checks_tray.item_service(desktop, mark)
            checks.guarded("the tray host checks", checks_tray.host_reads_the_tray, checks, desktop, tray)
            checks.guarded("the channel checks", checks_shell.channel, checks, session)
            checks.guarded("the store snapshot check", checks_round_trip.store_snapshot, checks, session)
            token = None

            def config():
                nonlocal token
                token = checks_data.database_and_config(checks, session, home, stand_in)

            checks.guarded("the database and configuration checks", config)
            checks.guarded("the schedule import checks", checks_data.schedule_import,
                           checks, session, home, stand_in, token, standin.LIVE_MATCH)
            checks.guarded("the read-side checks", checks_data.read_side, checks, session, document,
                           standin.LIVE_MATCH)
            checks.guarded("the kept-answer check", checks_round_trip.reads_follow_writes, checks, session)
            checks.guarded("the prediction checks", checks_game.predictions_and_analysis,
                           checks, session, home, FUTURE_MATCH, standin.LIVE_MATCH)
            checks.guarded("the AI checks", checks_game.ai_assistant, checks, session, home, stand_in)
            checks.guarded("the layout checks", checks_page.layout, checks, session, 1)
            checks.guarded("the small window checks", checks_page.narrow_window, checks, session)
            checks.guarded("the theme checks", checks_page.theme_follows_desktop, checks, session, True, "dark desktop")
            checks.guarded("the navigation check", checks_shell.navigation, checks, session, outside)
            checks.guarded("the close check", checks_shell.close_hides, checks, session, driver.process.pid)
            checks.guarded("the shortcut check with a live match", checks_desktop.shortcut_shows_and_routes,
                           checks, session, home, "/scores", "a live match")
            checks.guarded("the tray click check with a live match", checks_tray.activate_shows_and_routes,
                           checks, session, desktop, tray, "/scores", "a live match")
            session.script("window.localStorage.setItem('spoiler_free', 'true');")
            time.sleep(2)   # web storage reaches the disk shortly after it is written
        finally:
            session.close()
        driver.stop()

        # The restart finds every source refusing: the cached schedule carries on.
        nowhere = f"http://127.0.0.1:{refusing_port()}"
        served_before = len(stand_in.seen())
        driver = Driver(webdriver, home.env(base_env, **standin.endpoint_env(nowhere)), ledger)
        mark, started = desktop.mark(), time.time()
        session = Session(driver, binary)
        try:
            checks.guarded("the reminder checks", checks_desktop.reminder_at_start, checks, desktop, mark,
                           started, reminder_body)
            checks.guarded("the reminder click check", checks_tray.reminder_click_shows_scores, checks, session,
                           desktop, mark)
            checks.guarded("the cached schedule checks", checks_data.cached_schedule, checks, session, home,
                           standin.LIVE_MATCH)
            checks.check("the restart sends nothing to the stand-in", len(stand_in.seen()) == served_before,
                         [r["path"] for r in stand_in.seen()[served_before:]])
            stored = session.script("return window.localStorage.getItem('spoiler_free');")
            checks.check("web storage survives a restart", stored == "true", stored)
            outcome = session.invoke("get_config", {"key": "football_data_token"})
            checks.check("the token still reads back after a restart",
                         outcome[0] == "resolved" and token is not None and outcome[1] == token, outcome)
            outcome = session.invoke("get_predictions")
            checks.check("the pick survives a restart",
                         outcome[0] == "resolved" and [p["matchId"] for p in outcome[1]] == [FUTURE_MATCH], outcome)
            status = session.value("get_ai_config")
            checks.check("the AI profile survives a restart", status.get("configured") is True, status)
        finally:
            session.close()
        checks.guarded("the secret file checks", checks_data.secrets_stay_out_of_files, checks, home,
                       [token, checks_game.AI_KEY])
    finally:
        if driver:
            driver.stop()
        stand_in.stop()
        outside.stop()
        shutil.rmtree(home.root, ignore_errors=True)


def scenario_unreachable(checks, binary, webdriver, ledger, base_env, desktop):
    home = AppHome("terrace-app-b-")
    home.accept_agreement()
    checks_recovery.damage_database(home)
    nowhere = f"http://127.0.0.1:{refusing_port()}"
    home.desktop_prefers_dark(False)
    env = home.env(base_env, **standin.endpoint_env(nowhere))
    driver = None
    try:
        driver = Driver(webdriver, env, ledger)
        mark = desktop.mark()
        session = Session(driver, binary)
        try:
            checks.guarded("the schedule notice check", checks_instance.schedule_error_notice, checks, session)
            checks.guarded("the damaged database checks", checks_recovery.database_set_aside, checks, session, home)
            checks.guarded("the schedule error checks", checks_data.schedule_error, checks, session, home)
            checks.guarded("the layout checks without data", checks_page.layout, checks, session, 0)
            checks.guarded("the theme checks", checks_page.theme_follows_desktop, checks, session, False,
                           "light desktop")
            checks.guarded("the floating window checks", checks_desktop.ticker_toggles, checks, session)
            checks.guarded("the second start checks", checks_instance.second_start_hands_over, checks, session, binary,
                           env, desktop, descendants_of(driver.process.pid))
            checks.guarded("the update check without a key", checks_update.unkeyed_build_says_so, checks, session)
            checks.guarded("the shortcut check without a live match", checks_desktop.shortcut_shows_and_routes,
                           checks, session, home, "/schedule", "no live match")
            tray = checks_tray.item_service(desktop, mark)
            checks.guarded("the tray click check without a live match", checks_tray.activate_shows_and_routes,
                           checks, session, desktop, tray, "/overview", "no live match")
            session.expect_end()  # 退出 ends it with status 0; any other end is still a failure
            checks.guarded("the tray quit check", checks_tray.quit_ends_the_process, checks, desktop, tray,
                           driver.process.pid)
        finally:
            session.close()
    finally:
        if driver:
            driver.stop()
        shutil.rmtree(home.root, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print("usage: app_test.py <terrace binary> [WebKitWebDriver]")
        return 2
    binary = os.path.abspath(sys.argv[1])
    webdriver = sys.argv[2] if len(sys.argv) > 2 else shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
    daemon = sys.argv[3] if len(sys.argv) > 3 else checks_desktop.default_daemon(binary)
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("note: no session bus; the secret store checks will fail (run under tests/run-with-keyring.sh)")

    # A stop request (a CTest timeout, for one) unwinds through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    started = time.time()
    checks = Checks()
    ledger = ProcessLedger()
    desktop = None
    try:
        # Started before any application, so each one finds the desktop's services already there.
        desktop = checks_desktop.FakeDesktop(daemon, ledger)
        for scenario in (scenario_served, scenario_unreachable, checks_stress.scenario_stress,
                         checks_update.scenario_update):
            try:
                scenario(checks, binary, webdriver, ledger, os.environ, desktop)
            except Exception as error:  # a broken start counts as a failure, not as a crash of the harness
                checks.check(f"{scenario.__name__}: the application runs under automation", False, repr(error))
        checks.guarded("the hostile store file scenario", checks_readers.hostile_store_file, checks, binary, webdriver,
                       ledger, os.environ)
        checks.guarded("the store file directory scenario", checks_readers.store_file_a_directory, checks, binary,
                       webdriver, ledger, os.environ)
        checks.guarded("the failed start-up scenarios", checks_fatal_start.fatal_start, checks, binary, ledger,
                       os.environ)
    except Exception as error:  # without the fake desktop no scenario can run
        checks.check("the fake desktop starts on the session bus", False, repr(error))
    finally:
        if desktop:
            desktop.stop()
        left = ledger.end_all()
        checks.check("every process the test started has ended", not left, left)
        ended = ledger.unasked_ends()
        checks.check("no application ended unless the test ended it (no crash)", not ended, "\n     ".join(ended))

    print(f"{checks.passed} passed, {checks.failed} failed ({time.time() - started:.1f} s)")
    for name in checks.failures:
        print(f"  failed: {name}")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
