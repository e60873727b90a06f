"""Checks of the page itself in the real window: the layout after the agreement gate with data
from the real core, the Beijing clock, the layout in a small window, and the theme that follows the
desktop's colour scheme."""

import datetime
import os

LAYOUT_READY = """
    const title = document.querySelector('[data-testid="page-title"]');
    return !!title && title.textContent.includes('今日概览') && !!document.querySelector('[data-testid="beijing-clock"]');"""


# The measurements the browser tests make in a small window, run here in the real WebKitGTK view.
NARROW_LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "e2e", "narrowLayout.js")
NARROW = (1024, 700)
# The main window's size at start.
DEFAULT_SIZE = (1330, 830)


def _seconds_of_day(text):
    hours, minutes, seconds = (int(x) for x in text.split(":"))
    return hours * 3600 + minutes * 60 + seconds


def layout(checks, session, live_expected):
    """`live_expected`: the number of live matches the sidebar's badge should show (0: no badge)."""
    # The badge is read once when the layout mounts, so the page is reloaded to show the core's
    # current state.
    # The marker tells the old document from the reloaded one.
    session.script("window.__terraceTestOldDocument = true; window.location.reload();")
    ready = session.wait_for("if (window.__terraceTestOldDocument) return false;" + LAYOUT_READY, timeout=15)
    checks.check("the page passes the agreement gate and shows the layout on 今日概览", ready,
                 session.script("return document.body ? document.body.innerText.slice(0, 300) : null;"))
    if not ready:
        return
    path = session.script("return window.location.pathname;")
    checks.check("the page starts on /overview", path == "/overview", path)
    text = session.script("return document.body.innerText;")
    checks.check("the sidebar lists its sections and pages",
                 all(word in text for word in ("赛事", "今日概览", "赛程", "比分", "积分榜", "淘汰赛", "设置", "关于")),
                 text[:400])
    checks.check("the header shows the Beijing time label", "北京时间 UTC+8" in text, text[:400])

    clock = session.wait_for("""
        const t = document.querySelector('[data-testid="beijing-clock"]').textContent;
        return t !== '00:00:00' ? t : null;""", timeout=5)
    beijing = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=8)
    try:
        drift = abs(_seconds_of_day(clock) - _seconds_of_day(beijing.strftime("%H:%M:%S")))
        drift = min(drift, 86400 - drift)
    except (AttributeError, ValueError):
        drift = None
    checks.check("the clock shows the current Beijing time", drift is not None and drift <= 5,
                 (clock, beijing.strftime("%H:%M:%S")))

    badge = session.wait_for("""
        const b = document.querySelector('[data-testid="live-badge"]');
        return b ? b.textContent.trim() : null;""", timeout=5 if live_expected else 1)
    if live_expected:
        checks.check("the sidebar's live badge counts the core's live matches", badge == str(live_expected), badge)
    else:
        checks.check("no live badge without live matches", badge is None, badge)


def theme_follows_desktop(checks, session, desktop_dark, label):
    """Switches the page's theme to "system" with the header's toggle and checks that it takes
    the desktop's colour scheme as WebKitGTK reports it."""
    ready = session.wait_for(LAYOUT_READY, timeout=15)
    if not ready:
        checks.check(f"the layout is shown for the theme check ({label})", False,
                     session.script("return document.body ? document.body.innerText.slice(0, 300) : null;"))
        return
    applied = session.script("return document.documentElement.getAttribute('data-theme');")
    checks.check(f"the page starts in the dark theme ({label})", applied == "dark", applied)
    choices = []
    for _ in range(2):
        session.script("document.querySelector('button[data-theme-choice]').click();")
        choices.append(session.wait_for("""
            const c = document.querySelector('button[data-theme-choice]').getAttribute('data-theme-choice');
            return c !== arguments[0] ? c : null;""", choices[-1] if choices else "dark", timeout=3))
    checks.check(f"the toggle goes dark, light, system ({label})", choices == ["light", "system"], choices)
    scheme = session.script("return window.matchMedia('(prefers-color-scheme: dark)').matches;")
    checks.check(f"WebKit reports prefers-color-scheme {'dark' if desktop_dark else 'light'} ({label})",
                 scheme is desktop_dark, scheme)
    wanted = "dark" if desktop_dark else "light"
    applied = session.wait_for(f"""
        const t = document.documentElement.getAttribute('data-theme');
        return t === '{wanted}' ? t : null;""", timeout=3)
    checks.check(f"the system choice applies the desktop's {wanted} theme ({label})", applied == wanted,
                 session.script("return document.documentElement.getAttribute('data-theme');"))


def _inside(inner, outer):
    # Half a pixel for sub-pixel rounding of the boxes.
    return (inner["left"] >= outer["left"] - 0.5 and inner["right"] <= outer["right"] + 0.5
            and inner["top"] >= outer["top"] - 0.5 and inner["bottom"] <= outer["bottom"] + 0.5)


def _disjoint(a, b):
    return a["right"] <= b["left"] or b["right"] <= a["left"] or a["bottom"] <= b["top"] or b["bottom"] <= a["top"]


def _middle(b):
    return (b["top"] + b["bottom"]) / 2


def _resize(session, size):
    session.driver.request("POST", f"/session/{session.id}/window/rect", {"width": size[0], "height": size[1]})
    return session.wait_for("return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]"
                            " ? [window.innerWidth, window.innerHeight] : null;", *size, timeout=10)


def _open(session, path, ready):
    session.script("window.history.pushState({}, '', arguments[0]);"
                   "window.dispatchEvent(new PopStateEvent('popstate'));", path)
    return session.wait_for(f"return !!document.querySelector('{ready}');", timeout=15)


def narrow_window(checks, session):
    """The undecorated main window resized to 1024 x 700, with the real core's data: icons of
    buttons on their text's line, cut place lines titled in full, every knockout round in reach
    and the record card's header apart."""
    with open(NARROW_LAYOUT, encoding="utf-8") as f:
        source = f.read()

    def measure(what):
        return session.script(f"{source}\nreturn narrowLayout.{what}();")

    size = _resize(session, NARROW)
    checks.check("the main window shrinks to 1024 x 700", size == list(NARROW), size)
    if size != list(NARROW):
        return
    try:
        ready = _open(session, "/overview", '[data-testid="today-section"] button')
        checks.check("the overview is shown in the small window", ready)
        buttons = measure("iconButtons")
        off = [b for b in buttons if not _inside(b["text"], b["button"]) or any(
            not _inside(i, b["button"]) or abs(_middle(i) - _middle(b["text"])) > 2 for i in b["icons"])]
        checks.check("every button's icon sits inside it on its text's line, the schedule link's arrow too",
                     any(b["label"] == "查看全部赛程" for b in buttons) and not off, off or buttons)
        places = measure("places")
        checks.check("every place line carries its whole text as hover title",
                     places and all(p["title"] == p["text"] for p in places), places)

        ready = _open(session, "/bracket", '[data-testid="bracket-rounds"] [data-match]')
        checks.check("the bracket is shown with the core's rounds", ready)
        start = measure("bracket")
        checks.check("the bracket's scrolling box ends inside the window, the content area does not scroll",
                     start["box"]["bottom"] <= NARROW[1] and not start["contentScrolls"]
                     and start["scrollWidth"] > start["clientWidth"], start)
        end = measure("bracketAtEnd")
        final = end["rounds"][-1]
        checks.check("scrolled to its end, the bracket shows its last round",
                     final["box"]["left"] >= end["box"]["left"] - 0.5 and final["box"]["right"] <= end["box"]["right"] + 0.5
                     and _inside(final["head"], end["box"]), end)

        ready = _open(session, "/predict", '[data-testid="record-head"]')
        checks.check("the predictions page is shown", ready)
        head = measure("recordHead")
        checks.check("the record card's title and virtual title do not run together",
                     _disjoint(head["title"], head["virtualTitle"]) and _inside(head["virtualTitle"], head["card"])
                     and round(head["icon"]["right"] - head["icon"]["left"]) == 16, head)
    finally:
        _resize(session, DEFAULT_SIZE)
        _open(session, "/overview", '[data-testid="today-section"]')
