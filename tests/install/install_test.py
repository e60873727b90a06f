#!/usr/bin/env python3
"""Installs the build into a temporary per-user prefix and checks the result: exactly the expected
files, a desktop entry and a metainfo file that the validators accept and that agree with what was
installed, and an installed executable that starts from its desktop entry, shows its window, and
reports the WM_CLASS that the entry's StartupWMClass names.

The prefix holds a blank and a '$', which the desktop entry's Exec line has to quote. The start
needs a display and a session bus of its own (tests/CMakeLists.txt runs this under xvfb-run and
run-with-keyring.sh).

usage: install_test.py <build dir>
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "app"))

from harness import status_text  # noqa: E402

from installed_files import (APP_ID, EXPECTED_FILES, Checks, check_data_files, exec_arguments,  # noqa: E402
                             run)

WINDOW_TITLE = "看台 Terrace"


def installed_files(prefix):
    return {str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir()}


def refusing_url():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{s.getsockname()[1]}"


def find_window(pid, deadline):
    """The X window of process `pid` titled like the main window, or None at the deadline."""
    while time.monotonic() < deadline:
        found = run("xdotool", "search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$")
        for window in found.stdout.split():
            owner = run("xprop", "-id", window, "_NET_WM_PID").stdout
            if owner.strip().endswith(f"= {pid}"):
                return window
        time.sleep(0.2)
    return None


def wm_class(window):
    """(instance, class) of an X window."""
    text = run("xprop", "-id", window, "WM_CLASS").stdout
    _, _, values = text.partition("=")
    parts = [v.strip().strip('"') for v in values.split(",")]
    return tuple(parts) if len(parts) == 2 else None


def check_start(checks, argv, entry, home):
    """Starts the application as the desktop would, from the entry's Exec line."""
    if not os.environ.get("DISPLAY"):
        checks.check("a display to start the installed executable on", False, "DISPLAY is not set")
        return
    env = dict(os.environ)
    env.update({
        "HOME": str(home),
        "XDG_DATA_HOME": str(home / ".local/share"),
        "XDG_CONFIG_HOME": str(home / ".config"),
        # No outside host is reached: every source refuses at once.
        "TERRACE_DATA_URL": refusing_url(),
        "TERRACE_SCHEDULE_MIRROR_URL": refusing_url(),
        "TERRACE_SCHEDULE_RAW_URL": refusing_url(),
        "TERRACE_FOOTBALL_DATA_URL": refusing_url(),
    })
    env.pop("TERRACE_AUTOMATION", None)
    log = open(home / "terrace.out", "w+")
    # A session of its own, so that the web view's helper processes end with it.
    process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        window = find_window(process.pid, time.monotonic() + 30)
        still_running = process.poll() is None
        checks.check("the installed executable starts and shows its main window", window is not None,
                     status_text(process.returncode) if not still_running else "no window within 30 s")
        if window is not None:
            reported = wm_class(window)
            checks.check("the window's WM_CLASS is what the desktop entry's StartupWMClass names",
                         reported is not None and reported[1] == entry.get("StartupWMClass"),
                         f"WM_CLASS {reported}, StartupWMClass {entry.get('StartupWMClass')!r}")
        checks.check("the application made its data folder in the given home",
                     (home / ".local/share" / APP_ID / "app.db").exists())
        if still_running:
            checks.check("the installed executable runs until the test ends it", process.poll() is None,
                         status_text(process.poll()))
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            # Anything but the end it was sent (a crash on the way out, say) is a failure.
            checks.check("the installed executable ends on SIGTERM without a crash",
                         process.returncode in (0, -signal.SIGTERM, -signal.SIGKILL),
                         status_text(process.returncode))
        log.seek(0)
        output = log.read()
        log.close()
        if checks.failed and output:
            print("application output:\n" + output)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = Path(sys.argv[1])
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="terrace-install-") as scratch:
        home = Path(scratch) / "home of $USER"
        prefix = home / ".local"
        home.mkdir()

        started = time.monotonic()
        installed = run("cmake", "--install", str(build), "--prefix", str(prefix))
        if not checks.check("cmake --install succeeds", installed.returncode == 0,
                            installed.stdout + installed.stderr):
            return checks.exit_status()
        print(f"installed in {time.monotonic() - started:.1f} s")

        found = installed_files(prefix)
        checks.check("the prefix holds exactly the expected files", found == EXPECTED_FILES,
                     f"missing {sorted(EXPECTED_FILES - found)}, unexpected {sorted(found - EXPECTED_FILES)}")
        executable = prefix / "bin/terrace"
        checks.check("the installed executable may be run", os.access(executable, os.X_OK))

        entry = check_data_files(checks, prefix, executable)

        # A second install over the first changes nothing and fails nothing.
        again = run("cmake", "--install", str(build), "--prefix", str(prefix))
        checks.check("installing again over the same prefix succeeds and adds nothing",
                     again.returncode == 0 and installed_files(prefix) == EXPECTED_FILES,
                     again.stdout + again.stderr)

        # A relative prefix cannot give the desktop entry a full path: refused before anything is
        # installed.
        refused = run("cmake", "--install", str(build.resolve()), "--prefix", "relative", cwd=scratch)
        checks.check("a relative prefix is refused and installs nothing",
                     refused.returncode != 0 and "must be an absolute path" in refused.stderr
                     and not (Path(scratch) / "relative").exists(), refused.stdout + refused.stderr)

        # Started as the desktop starts it; a broken Exec line has failed above already.
        try:
            argv = exec_arguments(entry.get("Exec", ""))
        except ValueError:
            argv = []
        check_start(checks, argv or [str(executable)], entry, home)
    return checks.exit_status()


if __name__ == "__main__":
    sys.exit(main())
