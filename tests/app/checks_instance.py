"""Checks of what a user sees around start-up: the schedule notice when the import failed before
the page listened, and a second start of the same user that hands over to the running one."""

import os
import subprocess
import time

import checks_desktop
from harness import status_text

NOTICE = "赛程数据加载失败"
NOTICE_SHOWN = """
    const notice = [...document.querySelectorAll('.ant-notification-notice')]
      .find((n) => n.innerText.includes(arguments[0]));
    if (!notice) return null;
    const retry = [...notice.querySelectorAll('button')].find((b) => b.innerText.replace(/\\s/g, '') === '重试');
    return retry ? notice.innerText : null;"""
CLICK_RETRY = """
    const notice = [...document.querySelectorAll('.ant-notification-notice')]
      .find((n) => n.innerText.includes(arguments[0]));
    const retry = notice && [...notice.querySelectorAll('button')].find((b) => b.innerText.replace(/\\s/g, '') === '重试');
    if (!retry) return false;
    retry.click();
    return true;"""


def schedule_error_notice(checks, session):
    """Every source refuses at once, so the preload fails before the page listens: the notice with
    its retry must still appear. The retry's failure, sent while the page listens, brings it back."""
    text = session.wait_for(NOTICE_SHOWN, NOTICE, timeout=30)
    checks.check("a failure sent before the page listened shows 赛程数据加载失败 with 重试",
                 bool(text) and "所有赛程数据源均失败: " in text, text)
    if not text:
        return
    # The retry closes the notice and reloads; the reload's failure, sent while the page listens,
    # shows it again.
    listening = session.async_script("""
        const done = arguments[arguments.length - 1];
        window.__terraceScheduleErrors = 0;
        window.__TERRACE__.listen('schedule-error', () => { window.__terraceScheduleErrors += 1; })
          .then(() => done(true), () => done(false));""")
    clicked = session.script(CLICK_RETRY, NOTICE)
    failed_again = session.wait_for("return window.__terraceScheduleErrors > 0;", timeout=30)
    again = session.wait_for(NOTICE_SHOWN, NOTICE, timeout=10)
    checks.check("重试 reloads, and the failure sent while the page listens shows the notice again",
                 listening and clicked and failed_again and bool(again), (listening, clicked, failed_again, again))


def second_start_hands_over(checks, session, binary, env, desktop, app_pids):
    """A second start of the same user with the first one running and its window hidden: it exits
    0 quickly, builds no window or tray item of its own, and the first one's window comes back."""
    outcome = session.invoke("shell:window.hide")
    hidden = session.wait_for("return document.visibilityState === 'hidden';", timeout=5)
    checks.check("the page hides its window before the second start", outcome == ("resolved", None) and hidden,
                 (outcome, hidden))
    title = "看台 Terrace"
    windows_before = checks_desktop.windows_named(title) if checks_desktop.tools_present() else None
    mark = desktop.mark()
    started = time.time()
    try:
        second = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=60)
        status, errors = second.returncode, second.stderr[-400:]
    except subprocess.TimeoutExpired:
        status, errors = None, "still running after 60 s"
    took = time.time() - started
    checks.check("a second start of the same user exits with status 0 within 30 s",
                 status == 0 and took < 30, (status_text(status), round(took, 1), errors))
    shown = session.wait_for("return document.visibilityState === 'visible';", timeout=10)
    checks.check("the second start brings the first one's hidden main window forward", shown, shown)
    items = desktop.wait_for(lambda e: e["event"] == "item", mark, timeout=2)
    checks.check("the second start registers no tray item of its own", items == [], items)
    if windows_before is not None:
        windows_after = checks_desktop.windows_named(title)
        checks.check("the second start opens no window of its own", windows_after == windows_before,
                     (windows_before, windows_after))
    alive = bool(app_pids) and all(os.path.exists(f"/proc/{pid}") for pid in app_pids)
    checks.check("the first instance runs on after the second start", alive, app_pids)
