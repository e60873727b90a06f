"""The harness of the whole-application test: WebKitWebDriver, the sessions it opens on the real
terrace binary, the page-side calls through window.__TERRACE__, the tally of checks, and the
clean-up of every process the test started.

Python 3 standard library only.
"""

import ctypes
import json
import os
import signal
import socket
import sqlite3
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def refusing_port():
    """A loopback port that refuses connections: bound once, then released and left unused."""
    return free_port()


# ---------------------------------------------------------------------------------------------
# Processes


def _start_time(pid):
    """The kernel's start time of a process, so that a recycled process id is never mistaken for
    one of ours; none when the process has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            # The command name may contain blanks and parentheses; the fields after it do not.
            return int(f.read().rsplit(")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


def descendants_of(pid):
    """Every live process below `pid`, depth first."""
    found = []
    stack = [pid]
    while stack:
        parent = stack.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{parent}/task/{task}/children") as f:
                    children = [int(x) for x in f.read().split()]
            except OSError:
                continue
            found += children
            stack += children
    return found


class ProcessLedger:
    """Remembers each process the test started (directly or through the driver) by id and start
    time, and ends exactly those."""

    def __init__(self):
        self.known = {}

    def note(self, pid):
        started = _start_time(pid)
        if started is not None:
            self.known[pid] = started

    def note_tree(self, root):
        self.note(root)
        for pid in descendants_of(root):
            self.note(pid)

    def alive(self):
        return [pid for pid, started in self.known.items() if _start_time(pid) == started
                and not _is_zombie(pid)]

    def end_all(self, grace=5.0):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in self.alive():
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
            deadline = time.time() + grace
            while self.alive() and time.time() < deadline:
                time.sleep(0.05)
            if not self.alive():
                return []
        return self.alive()


def _is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (OSError, IndexError):
        return True


# ---------------------------------------------------------------------------------------------
# WebDriver


def _end_with_parent():
    """Runs in the driver's child before it starts: the kernel ends the driver should the test
    itself be killed, so no driver outlives it even without the clean-up below."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass


PR_SET_PDEATHSIG = 1


class Driver:
    """One WebKitWebDriver process; every session it opens starts terrace with `env`."""

    def __init__(self, executable, env, ledger):
        self.port = free_port()
        self.ledger = ledger
        # Its own process group, so nothing it leaves behind can outlive the test unnoticed.
        self.process = subprocess.Popen([executable, f"--port={self.port}"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True, preexec_fn=_end_with_parent)
        ledger.note(self.process.pid)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self.request("GET", "/status", timeout=2)
                return
            except (OSError, RuntimeError):
                time.sleep(0.1)
        raise RuntimeError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as answer:
                return json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.code} {error.read().decode(errors='replace')}")

    def note_children(self):
        self.ledger.note_tree(self.process.pid)

    def stop(self):
        self.note_children()
        started = {pid: _start_time(pid) for pid in descendants_of(self.process.pid)}
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(5)
        # The application it started must be gone too before the next one starts: until it exits
        # it holds the display's Ctrl+Alt+C grab, and the next start's grab would fail.
        left = ProcessLedger()
        left.known = {pid: when for pid, when in started.items() if when is not None}
        deadline = time.time() + 10
        while left.alive() and time.time() < deadline:
            time.sleep(0.05)
        left.end_all()


class Session:
    """One start of terrace under the driver, with the page's channel ready."""

    def __init__(self, driver, binary):
        self.driver = driver
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        self.id = driver.request("POST", "/session", caps)["value"]["sessionId"]
        driver.note_children()
        # The page is ready once the shell's channel exists and the document has loaded.
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.script("return document.readyState === 'complete' && typeof window.__TERRACE__;") == "object":
                driver.note_children()
                return
            time.sleep(0.2)
        raise RuntimeError("the page never offered window.__TERRACE__")

    def script(self, body, *args):
        return self.driver.request("POST", f"/session/{self.id}/execute/sync",
                                   {"script": body, "args": list(args)})["value"]

    def async_script(self, body, *args):
        return self.driver.request("POST", f"/session/{self.id}/execute/async",
                                   {"script": body, "args": list(args)})["value"]

    def invoke(self, cmd, args=None):
        """Returns ("resolved", value) or ("rejected", reason) as the page saw it."""
        body = """
            const done = arguments[arguments.length - 1];
            window.__TERRACE__.invoke(arguments[0], arguments[1])
              .then((v) => done(["resolved", JSON.stringify(v)]), (e) => done(["rejected", JSON.stringify(e)]));"""
        # The page encodes the outcome itself, so the record's field order arrives unchanged.
        kind, text = self.async_script(body, cmd, args or {})
        return kind, (None if text is None else json.loads(text))

    def value(self, cmd, args=None):
        """The resolved value of a call; a rejection raises with what the page received."""
        kind, value = self.invoke(cmd, args)
        if kind != "resolved":
            raise RuntimeError(f"{cmd} was rejected: {value!r}")
        return value

    def invoke_and_collect(self, event, cmd, args=None, settle_ms=500, timeout_ms=20000):
        """Registers a listener for `event` first (events sent before a listener exists are lost),
        then calls `cmd`. Returns (outcome of the call, payloads received) once the call has
        settled and `settle_ms` have passed, or at the timeout."""
        body = """
            const [event, cmd, args, settleMs, timeoutMs] = arguments;
            const done = arguments[arguments.length - 1];
            const payloads = [];
            let outcome = null;
            let finished = false;
            const finish = () => { if (!finished) { finished = true; done([outcome, JSON.stringify(payloads)]); } };
            setTimeout(finish, timeoutMs);
            window.__TERRACE__.listen(event, (e) => payloads.push(e.payload))
              .then(() => window.__TERRACE__.invoke(cmd, args))
              .then((v) => { outcome = ["resolved", JSON.stringify(v)]; },
                    (e) => { outcome = ["rejected", JSON.stringify(e)]; })
              .then(() => setTimeout(finish, settleMs));"""
        outcome, payloads = self.async_script(body, event, cmd, args or {}, settle_ms, timeout_ms)
        if outcome is not None:
            outcome = (outcome[0], None if outcome[1] is None else json.loads(outcome[1]))
        return outcome, json.loads(payloads)

    def wait_for(self, script, *args, timeout=10.0):
        """Polls a script until it returns something truthy; returns the last answer."""
        deadline = time.time() + timeout
        answer = self.script(script, *args)
        while not answer and time.time() < deadline:
            time.sleep(0.2)
            answer = self.script(script, *args)
        return answer

    def close(self):
        try:
            self.driver.request("DELETE", f"/session/{self.id}", timeout=20)
        except (OSError, RuntimeError):
            pass


# ---------------------------------------------------------------------------------------------
# Checks and environment


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.failures = []

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print(f"ok   {name}", flush=True)
        else:
            self.failed += 1
            text = detail if isinstance(detail, str) else repr(detail)
            if len(text) > 1500:
                text = text[:1500] + " ..."
            self.failures.append(name)
            print(f"FAIL {name}\n     got: {text}", flush=True)

    def guarded(self, subject, body, *args):
        """Runs a group of checks; an exception counts as one failure of the group and the rest
        of the run goes on."""
        try:
            body(*args)
        except Exception as error:  # a broken group is a failure, not a crash of the harness
            self.check(f"{subject} ran to the end", False, repr(error))


class AppHome:
    """A fresh HOME with the XDG directories below it; the data directory is where the shell and
    the core keep app.db and settings.json."""

    IDENTIFIER = "com.terrace.app"

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.data_dir = os.path.join(self.root, "share", self.IDENTIFIER)

    def env(self, base, **extra):
        env = dict(base, TERRACE_AUTOMATION="1", HOME=self.root,
                   XDG_DATA_HOME=os.path.join(self.root, "share"),
                   XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_CACHE_HOME=os.path.join(self.root, "cache"))
        # A token in the caller's environment would be used by the football-data step, and a
        # theme named there would override the desktop setting the theme checks write.
        env.pop("FOOTBALL_DATA_TOKEN", None)
        env.pop("GTK_THEME", None)
        env.update(extra)
        return env

    def accept_agreement(self):
        """Pre-writes the page's store file so the agreement gate lets the layout through."""
        os.makedirs(self.data_dir, mode=0o700, exist_ok=True)
        with open(os.path.join(self.data_dir, "settings.json"), "w") as f:
            json.dump({"agreement_accepted_version": "v1.1"}, f)

    def desktop_prefers_dark(self, dark):
        """Writes the desktop's GTK setting that WebKitGTK turns into prefers-color-scheme."""
        folder = os.path.join(self.root, "config", "gtk-3.0")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as f:
            f.write(f"[Settings]\ngtk-application-prefer-dark-theme={1 if dark else 0}\n")

    @property
    def database(self):
        return os.path.join(self.data_dir, "app.db")

    def query(self, sql, *params):
        """Reads app.db read-only, so the running application's file is never written here."""
        connection = sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=5)
        try:
            return connection.execute(sql, params).fetchall()
        finally:
            connection.close()

    def database_bytes(self):
        """The bytes of app.db and of its write-ahead log, whichever exist."""
        out = b""
        for suffix in ("", "-wal"):
            try:
                with open(self.database + suffix, "rb") as f:
                    out += f.read()
            except FileNotFoundError:
                pass
        return out

    def log_lines(self, piece):
        """The lines of the application's log files that hold `piece`, stripped."""
        folder = os.path.join(self.data_dir, "logs")
        lines = []
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                lines += [line.strip() for line in f if piece in line]
        return lines
