#!/usr/bin/env python3
"""Whole-application test: drives the real terrace binary through WebKitWebDriver.

The binary runs with TERRACE_AUTOMATION=1 and a fresh HOME and XDG_DATA_HOME; every check goes
through the real page channel (window.__TERRACE__). Run under a display (xvfb-run -a).

usage: app_test.py <path to terrace> [path to WebKitWebDriver]
"""

import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, executable, env):
        self.port = free_port()
        self.process = subprocess.Popen([executable, f"--port={self.port}"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self.request("GET", "/status")
                return
            except OSError:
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

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Session:
    def __init__(self, driver, binary):
        self.driver = driver
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        self.id = driver.request("POST", "/session", caps)["value"]["sessionId"]
        # The page is ready once the shell's channel exists and the document has loaded.
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.script("return document.readyState === 'complete' && typeof window.__TERRACE__;") == "object":
                return
            time.sleep(0.2)
        raise RuntimeError("the page never offered window.__TERRACE__")

    def script(self, body, *args):
        return self.driver.request("POST", f"/session/{self.id}/execute/sync",
                                   {"script": body, "args": list(args)})["value"]

    def invoke(self, cmd, args=None):
        """Returns ("resolved", value) or ("rejected", reason) as the page saw it."""
        body = """
            const done = arguments[arguments.length - 1];
            window.__TERRACE__.invoke(arguments[0], arguments[1])
              .then((v) => done(["resolved", JSON.stringify(v)]), (e) => done(["rejected", JSON.stringify(e)]));"""
        # The page encodes the outcome itself, so the record's field order arrives unchanged.
        kind, text = self.driver.request("POST", f"/session/{self.id}/execute/async",
                                         {"script": body, "args": [cmd, args or {}]})["value"]
        return kind, (None if text is None else json.loads(text))

    def close(self):
        try:
            self.driver.request("DELETE", f"/session/{self.id}")
        except (OSError, RuntimeError):
            pass


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print(f"ok   {name}")
        else:
            self.failed += 1
            print(f"FAIL {name} {detail}")


class Recorder(http.server.BaseHTTPRequestHandler):
    hits = []

    def do_GET(self):
        Recorder.hits.append(self.path)
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b"<html><body>outside</body></html>")

    def log_message(self, *args):
        pass


def children_of(pid):
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            found += [int(x) for x in f.read().split()]
    return found


def run_checks(session, checks, outside_port, driver_pid):
    outcome = session.invoke("greet", {"name": "Terrace"})
    checks.check("greet resolves with a text", outcome[0] == "resolved" and isinstance(outcome[1], str)
                 and "Terrace" in outcome[1], outcome)

    outcome = session.invoke("get_system_info")
    checks.check("get_system_info resolves with its record",
                 outcome[0] == "resolved" and list(outcome[1].keys()) == ["os", "arch", "app_version", "data_dir"]
                 and outcome[1]["app_version"] == "0.1.3", outcome)

    outcome = session.invoke("greet", {"name": ""})
    checks.check("a command error arrives as {code, message}",
                 outcome == ("rejected", {"code": "INVALID_INPUT", "message": "名称不能为空"}), outcome)

    outcome = session.invoke("no_such_command")
    checks.check("an unknown name is refused with plain text",
                 outcome == ("rejected", "Command no_such_command not found"), outcome)

    outcome = session.invoke("shell:window.show")
    checks.check("a shell facility the window lacks is refused with plain text",
                 outcome == ("rejected", "shell:window.show not allowed on window 'main'"), outcome)

    outcome = session.invoke("greet", {})
    checks.check("a missing argument is refused with plain text",
                 outcome[0] == "rejected" and isinstance(outcome[1], str) and "missing required key name" in outcome[1],
                 outcome)

    session.script(f"setTimeout(() => {{ window.location.href = 'http://127.0.0.1:{outside_port}/steal'; }}, 0);")
    time.sleep(1.5)
    location = session.script("return window.location.href;")
    checks.check("navigation to an outside URL is refused",
                 location.startswith("terrace://localhost/") and not Recorder.hits, (location, Recorder.hits))

    apps = children_of(driver_pid)
    outcome = session.invoke("shell:window.close")
    time.sleep(0.5)
    hidden = session.script("return document.visibilityState;")
    alive = all(os.path.exists(f"/proc/{pid}") for pid in apps) and bool(apps)
    outcome_after = session.invoke("greet", {"name": "again"})
    checks.check("closing the window hides it and the process lives on",
                 outcome == ("resolved", None) and hidden == "hidden" and alive and outcome_after[0] == "resolved",
                 (outcome, hidden, apps, outcome_after))


def main():
    if len(sys.argv) < 2:
        print("usage: app_test.py <terrace binary> [WebKitWebDriver]")
        return 2
    binary = os.path.abspath(sys.argv[1])
    webdriver = sys.argv[2] if len(sys.argv) > 2 else shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"

    home = tempfile.mkdtemp(prefix="terrace-app-")
    env = dict(os.environ, TERRACE_AUTOMATION="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "share"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    outside = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    threading.Thread(target=outside.serve_forever, daemon=True).start()

    checks = Checks()
    driver = Driver(webdriver, env)
    try:
        session = Session(driver, binary)
        try:
            run_checks(session, checks, outside.server_address[1], driver.process.pid)
            session.script("window.localStorage.setItem('spoiler_free', 'true');")
            time.sleep(2)   # web storage reaches the disk shortly after it is written
        finally:
            session.close()

        session = Session(driver, binary)
        try:
            stored = session.script("return window.localStorage.getItem('spoiler_free');")
            checks.check("web storage survives a restart", stored == "true", stored)
            checks.check("the database was created in the data directory",
                         os.path.exists(os.path.join(home, "share", "com.terrace.app", "app.db")))
        finally:
            session.close()
    except Exception as error:  # a broken start counts as a failure, not as a crash of the harness
        checks.check("the application runs under automation", False, repr(error))
    finally:
        driver.stop()
        outside.shutdown()
        shutil.rmtree(home, ignore_errors=True)

    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
