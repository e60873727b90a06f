"""Checks of the application's desktop side: the global shortcut pressed on the application's X
display, the floating score window as the X server sees it, the kickoff reminder and the tray
icon as a fake desktop on the session bus receives them."""

import json
import os
import re
import shutil
import subprocess
import threading
import time

SHORTCUT = "ctrl+alt+c"
TICKER_TITLE = "看台 · 悬浮比分条"
REMINDER_TITLE = "⚽ 开赛提醒"


class FakeDesktop:
    """The fake_desktop_daemon process: it owns the notification service and the tray watcher on
    the session bus and tells each call it receives on its standard output, which is read here
    into a list of (arrival time, event)."""

    def __init__(self, executable, ledger):
        # The daemon ends when its standard input closes, that is with this test.
        self.process = subprocess.Popen([executable], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        ledger.note(self.process.pid)
        self.events = []
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        threading.Thread(target=self._read, daemon=True).start()
        first = self.wait_for(lambda e: e["event"] in ("ready", "refused"), timeout=10)
        if not first or first[0]["event"] != "ready":
            self.stop()
            raise RuntimeError(f"the fake desktop did not get its bus names: {first!r}")

    def _read(self):
        for line in self.process.stdout:
            try:
                event = json.loads(line)
            except ValueError:
                continue
            with self.changed:
                self.events.append((time.time(), event))
                self.changed.notify_all()

    def mark(self):
        """A position in the event list; `since` answers what arrived after it."""
        with self.lock:
            return len(self.events)

    def since(self, mark, kind=None):
        with self.lock:
            return [(at, e) for at, e in self.events[mark:] if kind is None or e["event"] == kind]

    def wait_for(self, predicate, mark=0, timeout=5.0):
        """The events after `mark` that satisfy `predicate`, once there is at least one (or at the
        timeout, when there may be none)."""
        deadline = time.time() + timeout
        with self.changed:
            while True:
                found = [e for _, e in self.events[mark:] if predicate(e)]
                left = deadline - time.time()
                if found or left <= 0:
                    return found
                self.changed.wait(left)

    def command(self, what, timeout=10.0, **fields):
        """Has the fake desktop act as the user (see fake_desktop_daemon.cpp) and returns its
        "done" answer, or None at the timeout."""
        with self.lock:
            self.sequence = getattr(self, "sequence", 0) + 1
            seq = self.sequence
            mark = len(self.events)
        line = json.dumps({"seq": seq, "do": what, **fields}) + "\n"
        self.process.stdin.write(line.encode())
        self.process.stdin.flush()
        found = self.wait_for(lambda e: e["event"] == "done" and e.get("seq") == seq, mark, timeout)
        return found[0] if found else None

    def stop(self):
        try:
            self.process.stdin.close()
            self.process.wait(5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait(5)


def default_daemon(binary):
    """The daemon as the build places it, beside the tests of the build tree."""
    return os.path.join(os.path.dirname(binary), "tests", "fake_desktop_daemon")


# ---------------------------------------------------------------------------------------------
# The X display


def _run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=10)


def windows_named(title):
    """The X ids of the windows whose name is exactly `title`, mapped or not."""
    found = _run("xdotool", "search", "--name", f"^{re.escape(title)}$")
    return [int(x) for x in found.stdout.split()]


def map_state(window):
    """"IsViewable", "IsUnMapped" or "IsUnviewable" as xwininfo reports the window."""
    info = _run("xwininfo", "-id", str(window)).stdout
    found = re.search(r"Map State:\s*(\w+)", info)
    return found.group(1) if found else None


def settled_map_state(window, expected, timeout=2.0):
    """The window's map state once it is `expected`, or the last one seen after `timeout`: a map or
    unmap reaches the X server a moment after the call that asked for it has answered."""
    deadline = time.time() + timeout
    state = map_state(window)
    while state != expected and time.time() < deadline:
        time.sleep(0.05)
        state = map_state(window)
    return state


def press_shortcut():
    """Presses Ctrl+Alt+C on the display through the XTEST extension, as a keyboard would."""
    return _run("xdotool", "key", "--clearmodifiers", SHORTCUT).returncode


def tools_present():
    return all(shutil.which(tool) for tool in ("xdotool", "xwininfo"))


# ---------------------------------------------------------------------------------------------
# Checks


def _shortcut_log_lines(home):
    """What the application logged about its shortcut, for the detail of a failure."""
    return home.log_lines("热键")


def shortcut_shows_and_routes(checks, session, home, route, label):
    """Hides the main window from its page, presses the shortcut and expects the window back on
    `route`."""
    outcome = session.invoke("shell:window.hide")
    hidden = session.wait_for("return document.visibilityState === 'hidden';", timeout=3)
    checks.check(f"the page hides its window before the shortcut ({label})",
                 outcome == ("resolved", None) and hidden, (outcome, hidden))
    pressed = press_shortcut()
    shown = session.wait_for("""
        return document.visibilityState === 'visible' && window.location.pathname === arguments[0];""",
                             route, timeout=5)
    state = session.script("return [document.visibilityState, window.location.pathname];")
    checks.check(f"Ctrl+Alt+C shows the hidden window again on {route} ({label})",
                 pressed == 0 and shown and state == ["visible", route],
                 (pressed, state, _shortcut_log_lines(home)))


def ticker_toggles(checks, session):
    before = windows_named(TICKER_TITLE)
    checks.check("no floating score window exists before the first toggle", before == [], before)

    outcome = session.invoke("toggle_ticker")
    windows = []
    deadline = time.time() + 5
    while not windows and time.time() < deadline:
        windows = windows_named(TICKER_TITLE)
        time.sleep(0.1)
    window = windows[0] if len(windows) == 1 else None
    geometry = _run("xwininfo", "-id", str(window)).stdout if window else ""
    checks.check("the first toggle_ticker creates the floating window and resolves true",
                 outcome == ("resolved", True) and window is not None and map_state(window) == "IsViewable"
                 and re.search(r"Width:\s*280\b", geometry) and re.search(r"Height:\s*44\b", geometry),
                 (outcome, windows, geometry))

    # The floating window's page asks for its window to be shown at load, 500 ms and 5 s later;
    # a hide before the last of these would be undone by it, so the toggles wait it out.
    time.sleep(5.5)

    outcome = session.invoke("toggle_ticker")
    state = settled_map_state(window, "IsUnMapped") if window else None
    checks.check("the second toggle_ticker hides it and resolves false",
                 outcome == ("resolved", False) and state == "IsUnMapped", (outcome, state))

    outcome = session.invoke("toggle_ticker")
    state = settled_map_state(window, "IsViewable") if window else None
    after = windows_named(TICKER_TITLE)
    checks.check("the third toggle_ticker shows the same window again and resolves true",
                 outcome == ("resolved", True) and state == "IsViewable" and after == windows,
                 (outcome, state, after))


def tray_registers(checks, desktop, mark):
    items = desktop.wait_for(lambda e: e["event"] == "item", mark, timeout=5)
    checks.check("the tray registers one item with the StatusNotifierWatcher at start",
                 len(items) == 1 and items[0]["service"] != "", items)


def reminder_at_start(checks, desktop, mark, started, body):
    """`started`: when the application was asked to start; `body`: the expected text."""
    desktop.wait_for(lambda e: e["event"] == "notify", mark, timeout=5)
    time.sleep(0.5)   # a second notification would follow the first at once
    received = desktop.since(mark, "notify")
    delay = received[0][0] - started if received else None
    checks.check("the first reminder pass sends one kickoff notification within seconds of start",
                 len(received) == 1 and delay is not None and delay <= 5, (delay, [e for _, e in received]))
    event = received[0][1] if received else {}
    checks.check("the reminder is titled 开赛提醒 and names both teams and the Beijing kickoff",
                 event.get("summary") == REMINDER_TITLE and event.get("body") == body, event)
    checks.check("the reminder names the program's icon and desktop entry com.terrace.app",
                 event.get("icon") == "com.terrace.app" and event.get("desktop_entry") == "com.terrace.app", event)
