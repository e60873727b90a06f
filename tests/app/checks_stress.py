"""The whole application under quick page switching: with a match live and the floating score
window open, the page is switched 300 times, 100 ms apart, through every entry of the sidebar, as
a user clicking through it would. Each page drawn on the way asks the core for its data as it
mounts, while the layout and the floating window poll beside it, so the core answers calls in
bursts, often for a page that is already gone. The process must still be the same one
afterwards, answer a command and show the page."""

import shutil
import time

import checks_desktop
import standin
from harness import AppHome, Driver, Session

# The routes of the main window (ui/src/app/router.tsx), each reached from its sidebar entry.
ROUTES = ("/overview", "/schedule", "/scores", "/standings", "/bracket", "/analysis", "/predict", "/teams",
          "/settings", "/about")
SWITCHES = 300
PACE_MS = 100
# WebKit lets a page add at most 100 history entries in 10 s; past that it refuses the entry and
# the router falls back to loading the whole document again. A user cannot click that fast for that
# long; the loop stays under the limit by making at most GROUP switches in each GROUP_MS, starting
# each group once the last one's 10 s have surely run out.
GROUP = 90
GROUP_MS = 10500
LIVE_TEAMS = ("BRA", "MAR")

# Clicks the sidebar's entries in turn from inside the page, starting after the current one. Each
# click is due at a fixed time from its group's start, so the pace does not drift with the time a
# page takes to render. At the next step the address must have moved, and each entry must always
# lead to the same route. Progress is kept on window, where the test reads it while the loop runs:
# a document loaded anew in the meantime has none.
SWITCH_LOOP = """
    const [count, pace, group, groupMs] = arguments;
    const state = window.__terraceSwitches = {made: 0, moved: 0, drawn: 0, routes: {}, missed: [], done: false, took: null};
    const entries = () => [...document.querySelectorAll('nav button')];
    const offset = entries().findIndex((e) => e.getAttribute('aria-current') === 'page') + 1;
    const start = performance.now();
    let groupStart = 0;
    let clicked = -1;
    let before = null;
    const step = () => {
      if (clicked >= 0) {
        const path = window.location.pathname;
        const known = state.routes[clicked];
        if (path !== before && (known === undefined || known === path)) state.moved++;
        else if (state.missed.length < 10) state.missed.push([state.made, clicked, before, path, known]);
        if (known === undefined) state.routes[clicked] = path;
        // Whether the page had drawn the entry as current before the next switch: React drops a
        // render that a newer switch overtakes, so this is a measure, not a requirement.
        const entry = entries()[clicked];
        if (entry && entry.getAttribute('aria-current') === 'page') state.drawn++;
      }
      if (state.made === count) {
        state.took = performance.now() - start;
        state.done = true;
        return;
      }
      // A group's schedule counts from its first click as it happened, so that a late click cannot
      // bring the next group into the same 10 s.
      if (state.made % group === 0) groupStart = performance.now();
      const all = entries();
      clicked = (offset + state.made) % all.length;
      before = window.location.pathname;
      all[clicked].click();
      state.made++;
      const next = state.made % group === 0 ? groupStart + groupMs : groupStart + (state.made % group) * pace;
      setTimeout(step, Math.max(0, next - performance.now()));
    };
    step();
    return entries().length;"""

PROGRESS = """const s = window.__terraceSwitches;
    return s ? [s.made, s.moved, s.drawn, s.done, s.took, s.missed, Object.values(s.routes)] : null;"""


def wait_live(session, timeout=30.0):
    """The start-up preload does not ask football-data; a reload does and turns the stand-in's match
    live. Returns the ids the core lists as live."""
    session.value("reload_schedule")
    deadline = time.time() + timeout
    live = [m["id"] for m in session.value("get_overview")["live"]]
    while not live and time.time() < deadline:
        time.sleep(0.3)
        live = [m["id"] for m in session.value("get_overview")["live"]]
    return live


def open_ticker(session):
    """Shows the floating score window; returns the call's outcome and whether its window is up."""
    outcome = session.invoke("toggle_ticker")
    deadline = time.time() + 5
    windows = checks_desktop.windows_named(checks_desktop.TICKER_TITLE)
    while len(windows) != 1 and time.time() < deadline:
        time.sleep(0.1)
        windows = checks_desktop.windows_named(checks_desktop.TICKER_TITLE)
    shown = len(windows) == 1 and checks_desktop.settled_map_state(windows[0], "IsViewable") == "IsViewable"
    return outcome, shown


def run_switches(session):
    """Runs the page's switching loop and watches the process while it runs. Returns the loop's last
    progress, whether the process is the same live one at the end, the seconds spent, and what cut
    the watch short, if anything."""
    entries = session.script(SWITCH_LOOP, SWITCHES, PACE_MS, GROUP, GROUP_MS)
    if entries != len(ROUTES):
        raise RuntimeError(f"the sidebar offers {entries} entries, not {len(ROUTES)}")
    begun = time.monotonic()
    # The loop's own length, and room for a slow display past which it counts as stuck.
    deadline = begun + (SWITCHES // GROUP) * GROUP_MS / 1000 + (SWITCHES % GROUP) * PACE_MS / 1000 + 30
    progress, problem = None, None
    while time.monotonic() < deadline:
        time.sleep(0.5)
        if not session.running():
            break
        try:
            now = session.script(PROGRESS)
        except Exception as error:  # the driver's answer once the application has gone
            problem = repr(error)
            break
        if now is None:
            problem = "the page was loaded anew while the switches ran"
            break
        progress = now
        if progress[3]:
            break
    else:
        problem = "the switches did not finish in time"
    alive = session.running()
    spent = time.monotonic() - begun
    if not alive and problem is None:
        # The driver's answer for a session whose application has gone says what it knows of the end.
        try:
            session.script("return 1;")
        except Exception as error:
            problem = repr(error)
    return progress, alive, spent, problem


def scenario_stress(checks, binary, webdriver, ledger, base_env, desktop):
    home = AppHome("terrace-app-s-")
    home.accept_agreement()
    stand_in = standin.StandIn(standin.build_schedule_document(), LIVE_TEAMS)
    # A token in the environment lets the score refresh reach the stand-in's football-data.
    env = home.env(base_env, FOOTBALL_DATA_TOKEN="stress-token-not-a-secret", **standin.endpoint_env(stand_in.url))
    driver = None
    try:
        driver = Driver(webdriver, env, ledger)
        session = Session(driver, binary)
        try:
            checks.guarded("the page switching checks", page_switching, checks, session)
        finally:
            session.close()
    finally:
        if driver:
            driver.stop()
        stand_in.stop()
        shutil.rmtree(home.root, ignore_errors=True)


def page_switching(checks, session):
    pid = session.pid
    live = wait_live(session)
    outcome, ticker_shown = open_ticker(session)
    ready = session.running() and live == [standin.LIVE_MATCH] \
        and outcome == ("resolved", True) and ticker_shown
    checks.check("before the switches a match is live and the floating score window is open", ready,
                 (pid, live, outcome, ticker_shown))
    if not ready:
        return

    progress, alive, spent, problem = run_switches(session)
    made, moved, drawn, done, took, missed, routes = progress or (0, 0, 0, False, None, [], [])
    checks.check(f"the process lives through {SWITCHES} page switches {PACE_MS} ms apart with a match live and "
                 "the ticker open", alive and done and made == SWITCHES,
                 f"pid {pid} alive: {alive}; {made} switches made in {spent:.1f} s" + (f"; {problem}" if problem else ""))
    if not alive:
        return
    checks.check("every switch moved the page to its entry's route, in one document, and the entries cover every route",
                 done and moved == SWITCHES and sorted(routes) == sorted(ROUTES),
                 (moved, missed, routes, problem))
    if took is not None:
        print(f"     {made} switches in {took / 1000:.1f} s; {drawn} drawn before the next one")

    # The same process still answers through the page's channel and draws the overview's live
    # match from the core's data.
    overview = session.invoke("get_overview")
    session.script("""
        const entry = [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim().startsWith('今日概览'));
        if (entry) entry.click();""")
    shown = session.wait_for("""
        const title = document.querySelector('[data-testid="page-title"]');
        const score = document.querySelector('[data-testid="featured-score"]');
        const badge = document.querySelector('[data-testid="live-badge"]');
        return location.pathname === '/overview' && title && title.textContent.trim() === '今日概览'
          && score && score.textContent.replace(/\\s+/g, '') === '1-0' && badge && badge.textContent.trim() === '1';""",
                             timeout=10)
    seen = session.script("""
        const text = (id) => { const e = document.querySelector(`[data-testid="${id}"]`); return e ? e.textContent.trim() : null; };
        return [location.pathname, text('page-title'), text('featured-score'), text('live-badge')];""")
    checks.check("after the switches the same process answers get_overview and shows the live match on the overview",
                 session.running() and overview[0] == "resolved"
                 and [m["id"] for m in overview[1]["live"]] == [standin.LIVE_MATCH] and bool(shown),
                 (overview if overview[0] != "resolved" else overview[1]["live"], seen))
