"""Start-ups that cannot go on: the data folder cannot be made, app.db is a directory, there is no
home folder at all, or there is no display. With a display the application shows its reason in
a native error window titled with the product name and exits with a non-zero status only once
that window is closed; without one it says so on standard error and exits at once. Each case
starts the binary directly (no driver: it never reaches the page)."""

import os
import shutil
import subprocess
import tempfile
import time

from harness import status_text

TITLE = "看台 Terrace"
HEADLINE = "看台无法启动："
# An account number no password database entry has: a process running as it has no home folder.
NO_SUCH_USER = 54321


def _xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)
    return done.stdout.strip() if done.returncode == 0 else ""


def _dialog_of(pid, timeout=30.0):
    """The visible top-level window of process `pid`, once one is mapped."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = _xdotool("search", "--onlyvisible", "--pid", str(pid))
        if found:
            return found.split()[-1]
        time.sleep(0.2)
    return None


def _start(binary, env, ledger, user=None):
    def drop_to_user():
        os.setgroups([])
        os.setgid(user)
        os.setuid(user)

    process = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               preexec_fn=drop_to_user if user is not None else None)
    ledger.note(process.pid)
    return process


def _shown_then_closed(checks, name, binary, env, ledger, message, log_file=None, user=None):
    process = _start(binary, env, ledger, user)
    try:
        window = _dialog_of(process.pid)
        checks.check(f"{name}: an error window appears", window is not None,
                     status_text(process.poll()))
        if window is None:
            return
        title = _xdotool("getwindowname", window)
        checks.check(f"{name}: the window carries the product name", title == TITLE, title)
        time.sleep(1)
        checks.check(f"{name}: the program waits while the window is open", process.poll() is None,
                     status_text(process.poll()))
        _xdotool("windowfocus", "--sync", window)
        _xdotool("key", "--clearmodifiers", "Escape")
        try:
            status = process.wait(30)
        except subprocess.TimeoutExpired:
            status = None
        # A signal (a crash on the way out, say) is no exit status, whatever its number.
        checks.check(f"{name}: closing the window ends the program with a non-zero status",
                     status is not None and status > 0, status_text(status))
    finally:
        if process.poll() is None:
            process.kill()
        out, err = process.communicate(timeout=10)
    stderr = err.decode(errors="replace")
    checks.check(f"{name}: standard error gives the reason in Chinese",
                 any(line.startswith(HEADLINE) and message in line for line in stderr.splitlines()), stderr[-800:])
    if log_file:
        try:
            with open(log_file, encoding="utf-8", errors="replace") as f:
                errors = [line for line in f if "[ERROR] " + HEADLINE in line]
        except OSError:
            errors = []
        checks.check(f"{name}: the reason is logged once at Error", len(errors) == 1 and message in errors[0], errors)


def fatal_start(checks, binary, ledger, base_env):
    root = tempfile.mkdtemp(prefix="terrace-app-fatal-")
    try:
        env = dict(base_env, HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"),
                   XDG_CACHE_HOME=os.path.join(root, "cache"))
        env.pop("TERRACE_AUTOMATION", None)

        # A regular file where the data folder's parent should be: the folder cannot be made.
        blocker = os.path.join(root, "a-file")
        with open(blocker, "w") as f:
            f.write("not a folder")
        _shown_then_closed(checks, "data folder under a file", binary, dict(env, XDG_DATA_HOME=blocker), ledger,
                           f"无法创建应用数据目录 {blocker}/com.terrace.app: Not a directory")

        # app.db is a directory: the data folder (and the log) are fine, the database is not.
        share = os.path.join(root, "share")
        data_dir = os.path.join(share, "com.terrace.app")
        os.makedirs(os.path.join(data_dir, "app.db"))
        _shown_then_closed(checks, "app.db a directory", binary, dict(env, XDG_DATA_HOME=share), ledger,
                           f"无法打开数据库 {data_dir}/app.db（数据库错误: ",
                           log_file=os.path.join(data_dir, "logs", "Terrace.log"))

        # Neither HOME nor XDG_DATA_HOME, and an account without a password database entry.
        if os.getuid() == 0:
            homeless = {k: v for k, v in env.items() if k not in ("HOME", "XDG_DATA_HOME", "XAUTHORITY")}
            if base_env.get("XAUTHORITY"):
                # The display's cookie, readable by the account the program runs as.
                cookie = os.path.join(root, "Xauthority")
                shutil.copyfile(base_env["XAUTHORITY"], cookie)
                os.chmod(cookie, 0o644)
                os.chmod(root, 0o755)
                homeless["XAUTHORITY"] = cookie
            _shown_then_closed(checks, "no home folder", binary, homeless, ledger,
                               "找不到主目录（HOME 未设置，系统账户中也没有），无法确定应用数据目录", user=NO_SUCH_USER)
        else:
            print("skip no home folder: needs root to run as an account without a home", flush=True)

        # No display: standard error and a non-zero status, without waiting for anyone.
        headless = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        process = _start(binary, dict(headless, XDG_DATA_HOME=share), ledger)
        try:
            out, err = process.communicate(timeout=30)
            status = process.returncode
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate(timeout=10)
            status = None
        checks.check("no display: the program ends with a non-zero status", status is not None and status > 0,
                     status_text(status))
        stderr = err.decode(errors="replace")
        checks.check("no display: standard error says why in Chinese",
                     HEADLINE + "无法连接 X11 图形显示" in stderr, stderr[-800:])
    finally:
        shutil.rmtree(root, ignore_errors=True)
