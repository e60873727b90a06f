"""Checks of the shell layer through the real page channel: answers, refusals, navigation and
the window's close button."""

import http.server
import os
import threading
import time

from harness import descendants_of


class OutsideSite:
    """A loopback page outside the application, recording any visit."""

    def __init__(self):
        hits = self.hits = []

        class Recorder(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                hits.append(self.path)
                self.send_response(200)
                self.end_headers()
                self.wfile.write(b"<html><body>outside</body></html>")

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def port(self):
        return self.server.server_address[1]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def channel(checks, session):
    outcome = session.invoke("greet", {"name": "Terrace"})
    checks.check("greet resolves with a text", outcome[0] == "resolved" and isinstance(outcome[1], str)
                 and "Terrace" in outcome[1], outcome)

    outcome = session.invoke("get_system_info")
    checks.check("get_system_info resolves with its record",
                 outcome[0] == "resolved" and list(outcome[1].keys()) == ["os", "arch", "app_version", "data_dir"]
                 and outcome[1]["app_version"] == os.environ.get("TERRACE_PROJECT_VERSION"), outcome)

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


def navigation(checks, session, outside):
    before = session.script("return window.location.href;")
    session.script(f"setTimeout(() => {{ window.location.href = 'http://127.0.0.1:{outside.port}/steal'; }}, 0);")
    time.sleep(1.5)
    location = session.script("return window.location.href;")
    checks.check("navigation to an outside URL is refused",
                 location == before and location.startswith("terrace://localhost/") and not outside.hits,
                 (before, location, outside.hits))


def close_hides(checks, session, driver_pid):
    apps = descendants_of(driver_pid)
    outcome = session.invoke("shell:window.close")
    hidden = session.wait_for("return document.visibilityState === 'hidden' ? 'hidden' : null;", timeout=3)
    alive = bool(apps) and all(os.path.exists(f"/proc/{pid}") for pid in apps)
    outcome_after = session.invoke("greet", {"name": "again"})
    checks.check("closing the window hides it and the process lives on",
                 outcome == ("resolved", None) and hidden == "hidden" and alive and outcome_after[0] == "resolved",
                 (outcome, hidden, apps, outcome_after))
