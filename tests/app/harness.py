"""The harness of the whole-application test: WebKitWebDriver, the sessions it opens on the real
terrace binary, the page-side calls through window.__TERRACE__, the tally of checks, and the
clean-up of every process the test started.

The driver starts each session's application through exit_recorder.py, which runs it as its child
and records how it ended: an application that ends while nobody asked it to (a crash, above all)
is told apart from one the test ended, and named with its signal or exit status.

Python 3 standard library only.
"""

import ctypes
import json
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

EXIT_RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "exit_recorder.py")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def refusing_port():
    """A loopback port that refuses connections: bound once, then released and left unused."""
    return free_port()


# ---------------------------------------------------------------------------------------------
# Processes


def status_text(returncode):
    """How a process ended, from a return code as subprocess gives it (minus the signal's number
    when a signal ended it): "killed by SIGTRAP" or "exit status 3"."""
    if returncode is None:
        return "still running"
    if returncode < 0:
        try:
            return f"killed by {signal.Signals(-returncode).name}"
        except ValueError:
            return f"killed by signal {-returncode}"
    return f"exit status {returncode}"


def wait_status_text(status):
    """The same from a raw wait status, with the core dump when there was one."""
    text = status_text(os.waitstatus_to_exitcode(status))
    return text + " (core dumped)" if os.WIFSIGNALED(status) and os.WCOREDUMP(status) else text


class ProgramEnded(RuntimeError):
    """The application ended while it was being used; the message says how."""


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
        # Every session opened by a driver of this ledger, to tell how each application ended.
        self.sessions = []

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
        for session in self.sessions:
            session.expect_end()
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

    def unasked_ends(self):
        """One line for each application that ended without the test asking it to: a signal, a
        non-zero exit status, or any end before the test began to end it."""
        return [text for text in (session.unasked_end() for session in self.sessions) if text]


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
        self.sessions = []
        # Where each session's launcher records how its application ended.
        self.records = tempfile.mkdtemp(prefix="terrace-exits-")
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
        shutil.rmtree(self.records, ignore_errors=True)
        raise RuntimeError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as answer:
                return json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as error:
            text = f"{method} {path}: {error.code} {error.read().decode(errors='replace')}"
            ended = self.ended_sessions()
            if ended:
                raise ProgramEnded(f"{'; '.join(ended)} ({text})")
            raise RuntimeError(text)
        except OSError as error:
            # A driver whose application has gone may also hang up or stop answering.
            ended = self.ended_sessions()
            if ended:
                raise ProgramEnded(f"{'; '.join(ended)} ({method} {path}: {error!r})") from error
            raise

    def ended_sessions(self):
        """How each application this driver started has ended, when one ended before the test
        asked it to."""
        return [text for text in (session.unasked_end(wait=1.0) for session in self.sessions) if text]

    def note_children(self):
        self.ledger.note_tree(self.process.pid)

    def stop(self):
        for session in self.sessions:
            session.expect_end()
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
        # Every launcher has gone: what the records say now is final.
        for session in self.sessions:
            session.exit_status()
        shutil.rmtree(self.records, ignore_errors=True)


class Session:
    """One start of terrace under the driver, with the page's channel ready.

    The driver runs exit_recorder.py, which runs `binary` as its child with the argv and
    environment the driver gives, so the application cannot tell the difference; the record it
    writes says how the application ended."""

    def __init__(self, driver, binary):
        self.driver = driver
        self.binary = binary
        self.pid = self.pid_started = None
        self.record_path = os.path.join(driver.records, f"session-{len(driver.sessions) + 1}.json")
        self.record = {}
        # CLOCK_MONOTONIC time from which the test itself is ending the application.
        self.asked = None
        driver.sessions.append(self)
        driver.ledger.sessions.append(self)
        options = {"binary": sys.executable, "args": ["-I", EXIT_RECORDER, self.record_path, binary]}
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}}
        self.id = driver.request("POST", "/session", caps)["value"]["sessionId"]
        if self._read().get("pid") is None:
            raise RuntimeError(f"the launcher of {binary} recorded no process: {self.record!r}")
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
        self.expect_end()
        try:
            self.driver.request("DELETE", f"/session/{self.id}", timeout=20)
        except (OSError, RuntimeError):
            pass

    # How the application ended

    def expect_end(self):
        """From now on the test is ending the application itself (closing the session, stopping
        the driver, the tray's 退出): an end by SIGTERM, by SIGKILL or with exit status 0 is what
        it asked for."""
        if self.asked is None:
            self.asked = time.monotonic()

    def _read(self):
        try:
            with open(self.record_path) as f:
                self.record = json.load(f)
        except (OSError, ValueError):
            pass  # not written yet, or already removed with the driver: the last one read stands
        if self.pid is None and self.record.get("pid") is not None:
            self.pid = self.record["pid"]
            self.pid_started = _start_time(self.pid)
        return self.record

    def _launcher_alive(self):
        launcher = self.record.get("launcher")
        return launcher is not None and _start_time(launcher) is not None and not _is_zombie(launcher)

    def running(self):
        """Whether the application of this session is still the same live process (a recycled
        process id is not mistaken for it)."""
        return self.pid is not None and self.pid_started is not None \
            and _start_time(self.pid) == self.pid_started and not _is_zombie(self.pid)

    def exit_status(self, wait=2.0):
        """The application's raw wait status once it has ended, else None. An application gone
        with no end in the record went with its launcher, by the SIGKILL the launcher leaves it."""
        deadline = time.monotonic() + wait
        while True:
            record = self._read()
            if "status" in record:
                return record["status"]
            if self.pid is None:
                return None  # the launcher has not started the program yet
            if self.running():
                return None
            if not self._launcher_alive():
                # No end recorded and the launcher gone: it was killed, and the program with it.
                self.record = dict(record, status=int(signal.SIGKILL), ended=None, forwarded=None)
                return self.record["status"]
            if time.monotonic() > deadline:
                return None  # gone, but its launcher has not written the end yet
            time.sleep(0.05)

    def unasked_end(self, wait=2.0):
        """A line saying how the application ended when the test did not ask for that end (any
        signal or exit status before it asked; after it asked, anything but SIGTERM, SIGKILL or
        exit status 0); None while it runs or when the end was the test's."""
        status = self.exit_status(wait)
        if status is None:
            return None
        ended = self.record.get("ended")
        asked = self.asked is not None and (ended is None or ended >= self.asked)
        expected = os.waitstatus_to_exitcode(status) in (0, -signal.SIGTERM, -signal.SIGKILL)
        if asked and expected:
            return None
        after = f" {ended - self.record['started']:.1f} s after its start" if ended and "started" in self.record else ""
        when = "while the test was ending it" if asked else "before the test asked it to end"
        return f"{self.binary} (pid {self.pid}) {wait_status_text(status)}{after}, {when}"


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
