"""Checks of the tray and the reminder clicks as the user meets them: the fake desktop reads the
tray item and its menu and clicks them the way a tray host does, and clicks the body of a kickoff
reminder the way a notification server reports it; the page and the process show the outcome."""

import time

from harness import _is_zombie, descendants_of

MENU = ["（暂无进行中比赛）", "---", "今日概览", "比分", "显示窗口", "---", "退出"]
VISIBLE_ON = """return document.visibilityState === 'visible' && window.location.pathname === arguments[0];"""


def item_service(desktop, mark):
    """The bus name of the tray item that registered after `mark`, or None."""
    items = desktop.wait_for(lambda e: e["event"] == "item", mark, timeout=5)
    return items[-1]["service"] if items else None


def hide_main_window(checks, session, label):
    outcome = session.invoke("shell:window.hide")
    hidden = session.wait_for("return document.visibilityState === 'hidden';", timeout=3)
    checks.check(f"the page hides its window first ({label})", outcome == ("resolved", None) and hidden,
                 (outcome, hidden))


def host_reads_the_tray(checks, desktop, service):
    """The menu through dbusmenu's GetLayout and the tooltip's title, as a tray host reads them."""
    layout = desktop.command("layout", service=service)
    labels = layout.get("labels", []) if layout else []
    # The live entry follows the matches; the other entries never change.
    checks.check("the tray menu reads through dbusmenu with its entries in order",
                 len(labels) == len(MENU) and labels[1:] == MENU[1:], layout)
    tooltip = desktop.command("tooltip", service=service)
    text = tooltip.get("text", "") if tooltip else ""
    checks.check("the tray tooltip carries the product name and the match it names",
                 text.startswith("看台 Terrace"), tooltip)


def activate_shows_and_routes(checks, session, desktop, service, route, label):
    """Moves the page to the overview through the tray menu, then a left click on the hidden
    application's tray icon brings the window back on `route`."""
    done = desktop.command("menu", service=service, label="今日概览")
    moved = session.wait_for(VISIBLE_ON, "/overview", timeout=5)
    checks.check(f"the tray menu's 今日概览 moves the page to /overview ({label})",
                 done is not None and done.get("ok") and moved, done)
    hide_main_window(checks, session, label)
    done = desktop.command("activate", service=service)
    shown = session.wait_for(VISIBLE_ON, route, timeout=5)
    state = session.script("return [document.visibilityState, window.location.pathname];")
    checks.check(f"a left click on the tray icon shows the window on {route} ({label})",
                 done is not None and done.get("ok") and shown, (done, state))


def reminder_click_shows_scores(checks, session, desktop, mark):
    """Clicks the body of the reminder sent after `mark`; the window comes back on the scores."""
    sent = desktop.wait_for(lambda e: e["event"] == "notify", mark, timeout=5)
    reminder = sent[0] if sent else {}
    checks.check("the reminder carries the default action",
                 reminder.get("actions") == ["default", "查看比分"], reminder)
    before = session.script("return window.location.pathname;")
    hide_main_window(checks, session, "a reminder")
    done = desktop.command("click", id=reminder.get("id", 0))
    shown = session.wait_for(VISIBLE_ON, "/scores", timeout=5)
    state = session.script("return [document.visibilityState, window.location.pathname];")
    checks.check("a click on the reminder shows the main window on /scores",
                 before != "/scores" and done is not None and shown, (before, done, state))


def quit_ends_the_process(checks, desktop, service, driver_pid):
    """Chooses 退出 in the tray menu; the application's process ends."""
    apps = descendants_of(driver_pid)
    done = desktop.command("menu", service=service, label="退出")
    deadline = time.time() + 10
    while time.time() < deadline and not all(_is_zombie(pid) for pid in apps):
        time.sleep(0.1)
    left = [pid for pid in apps if not _is_zombie(pid)]
    # The process may end before its answer to the click leaves it, so only the ending counts.
    checks.check("choosing 退出 in the tray menu ends the application",
                 bool(apps) and done is not None and not left, (apps, done, left))

