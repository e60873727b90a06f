"""The self-updater in the real window: the update dialog finds, downloads, verifies and installs a
signed package from a loopback stand-in over a copy of the application, the restart runs the new
file, and bad packages are refused with the installed program untouched: a signature that does not
vouch for the offered version (another key, a changed trusted comment, an older release offered
under a higher version) before a byte of the package is fetched.

The application under test is the test build of the program (terrace_keyed_for_tests beside the
tests of the build tree), which trusts a key pair that this check makes with minisign at run time.
"""

import base64
import hashlib
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

import standin
from harness import AppHome, Driver, Session, descendants_of, refusing_port

SIGNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "update",
                      "make-signed-packages.sh")
# The version of the build under test, and the next minor release after it.
PROJECT_VERSION = os.environ.get("TERRACE_PROJECT_VERSION", "0.1.3")
NEW_VERSION = "{}.{}.0".format(PROJECT_VERSION.split(".")[0], int(PROJECT_VERSION.split(".")[1]) + 1)
# Stalled downloads in a row: each waits out the updater's 30 s stall time-out, which is longer
# than WebKit keeps the script context of the message that asked for it.
STALL_ROUNDS = 3
NOTES = "新增：点球大战动画"


def keyed_binary(binary):
    """The test build of the application, as the build places it beside the tests."""
    return os.path.join(os.path.dirname(binary), "tests", "terrace_keyed_for_tests")


class UpdateSite:
    """Serves the manifest the check sets (a dict, or a text as it stands), the signed package, and
    a cut-short copy of it; counts the requests for the package's bytes."""

    def __init__(self, package):
        self.manifest = {}
        self.package_requests = 0
        self.stopped = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                if self.path == "/terrace/update.json":
                    text = site.manifest if isinstance(site.manifest, str) else json.dumps(site.manifest)
                    body = text.encode()
                    self._head(200, len(body), "application/json")
                    self.wfile.write(body)
                    return
                site.package_requests += 1
                if self.path == "/package":
                    self._head(200, len(package), "application/octet-stream")
                    self.wfile.write(package)
                elif self.path == "/stall":
                    # Announces 1 MiB and 4 bytes, then says nothing until the client gives up.
                    self._head(200, 1024 * 1024 + 4, "application/octet-stream")
                    self.wfile.flush()
                    site.stopped.wait(120)
                    self.close_connection = True
                elif self.path == "/truncated":
                    # Announces the whole package, sends half of it and hangs up.
                    self._head(200, len(package), "application/octet-stream")
                    self.wfile.write(package[: len(package) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                else:
                    self._head(404, 0, "text/plain")

            def _head(self, status, length, kind):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(length))
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def stop(self):
        self.stopped.set()
        self.server.shutdown()
        self.server.server_close()


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _digest(path):
    return hashlib.sha256(_read(path)).hexdigest()


def _b64(path):
    return base64.b64encode(_read(path)).decode()


def _executable_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None


def _click(session, text):
    """Clicks the last visible button whose text holds `text` (the dialog's, above the page's)."""
    return session.script("""
        const buttons = [...document.querySelectorAll('button')]
          .filter((b) => b.textContent.includes(arguments[0]) && b.offsetParent !== null);
        if (!buttons.length) return false;
        buttons[buttons.length - 1].click();
        return true;""", text)


def _manifest(site, signed, signature="package.ed.minisig", url=None):
    return {"version": NEW_VERSION, "notes": NOTES,
            "platforms": {"linux-x86_64": {"url": url or site.url + "/package",
                                           "signature": _b64(os.path.join(signed, signature))}}}


def _bad_packages(checks, session, site, signed, installed):
    """Each bad manifest or package is refused through the page's own calls; nothing changes."""
    original = _digest(installed)

    # Refused by the check itself: the package is never fetched.
    before_download = [
        ("another key id", "package.other-key.minisig", "更新包不是由受信任的密钥签名的"),
        ("a tampered trusted comment", "package.tampered-comment.minisig", "更新包签名的可信注释校验失败"),
        ("a signed older release offered as " + NEW_VERSION, "package.older.minisig",
         "更新包签名的可信注释中的版本“0.1.0”与更新清单中的版本“" + NEW_VERSION + "”不一致"),
        ("a trusted comment without a version", "package.no-version.minisig", "更新包签名的可信注释中没有版本号"),
    ]
    for name, signature, expected in before_download:
        site.manifest = _manifest(site, signed, signature)
        site.package_requests = 0
        found = session.invoke("shell:updater.check")
        outcome = session.invoke("shell:updater.download_and_install")
        checks.check(f"the update with {name} is refused by the check with a clear text",
                     found[0] == "rejected" and expected in (found[1] or {}).get("message", "")
                     and outcome[0] == "rejected", (found, outcome))
        checks.check(f"the update with {name} fetches nothing and leaves the program untouched",
                     site.package_requests == 0 and _digest(installed) == original
                     and not os.path.exists(installed + ".new"), site.package_requests)

    # Refused once the package is there.
    after_download = [
        ("a wrong signature", {"signature": _b64(os.path.join(signed, "package.wrong.minisig"))}, "更新包签名校验失败"),
        ("a truncated download", {"url": site.url + "/truncated"}, "更新包不完整"),
        ("an http URL to another host", {"url": "http://updates.example.com/terrace"}, "只允许 https"),
    ]
    for name, change, expected in after_download:
        site.manifest = _manifest(site, signed)
        site.manifest["platforms"]["linux-x86_64"].update(change)
        found = session.invoke("shell:updater.check")
        outcome = session.invoke("shell:updater.download_and_install")
        checks.check(f"the update with {name} is refused with a clear text",
                     found[0] == "resolved" and found[1] and outcome[0] == "rejected"
                     and expected in (outcome[1] or {}).get("message", ""), (found, outcome))
        checks.check(f"the update with {name} leaves the program untouched",
                     _digest(installed) == original and not os.path.exists(installed + ".new"))

    site.manifest = '{"version": "0.1.0", "platforms": {}, "version": "%s"}' % NEW_VERSION
    outcome = session.invoke("shell:updater.check")
    checks.check("a manifest that gives its version twice is refused with a clear text",
                 outcome[0] == "rejected" and "重复的键 \"version\"" in outcome[1].get("message", ""), outcome)

    site.manifest = {"version": "0.2", "platforms": {}}
    outcome = session.invoke("shell:updater.check")
    checks.check("a manifest with a non-semver version is an error with a clear text",
                 outcome[0] == "rejected" and "不是有效的语义化版本号" in outcome[1].get("message", ""), outcome)

    site.manifest = {"version": PROJECT_VERSION, "platforms": {"linux-x86_64": {"url": site.url + "/package", "signature": ""}}}
    outcome = session.invoke("shell:updater.check")
    checks.check("the same version is no update", outcome == ("resolved", None), outcome)


def _stalled_downloads_leave_the_program_running(checks, session, driver, site, signed, installed):
    """A download whose server goes silent is given up with a clear text, again and again, and the
    answers that arrive that late reach the page without taking the process down."""
    original = _digest(installed)
    site.manifest = _manifest(site, signed, url=site.url + "/stall")
    process = [pid for pid in descendants_of(driver.process.pid)
               if (_executable_of(pid) or "").startswith(installed)]
    for round_ in range(STALL_ROUNDS):
        found = session.invoke("shell:updater.check")
        started = time.time()
        # Longer than a driver's script may wait: the call is started, then its outcome polled.
        session.script("""window.__stalled = null;
            window.__TERRACE__.invoke('shell:updater.download_and_install', {})
              .then((v) => { window.__stalled = ['resolved', v]; }, (e) => { window.__stalled = ['rejected', e]; });""")
        outcome = session.wait_for("return window.__stalled;", timeout=90) or (None, None)
        checks.check(f"stalled download {round_ + 1} is given up with the time-out text",
                     found[0] == "resolved" and outcome[0] == "rejected"
                     and "下载更新超时" in (outcome[1] or {}).get("message", ""),
                     (found, outcome, round(time.time() - started, 1)))
        alive = bool(process) and all(_executable_of(pid) for pid in process)
        checks.check(f"the program lives on after stalled download {round_ + 1}", alive, process)
        if not alive:
            return
    checks.check("stalled downloads leave the program untouched",
                 _digest(installed) == original and not os.path.exists(installed + ".new"))
    checks.check("the page still answers after the stalled downloads",
                 session.invoke("get_system_info")[0] == "resolved")


def _dialog_installs_and_restarts(checks, session, driver, site, signed, installed, package):
    site.manifest = dict(_manifest(site, signed), pub_date="2026-12-20T08:00:00Z")
    session.script("window.history.pushState({}, '', '/settings');"
                   "window.dispatchEvent(new PopStateEvent('popstate'));")
    ready = session.wait_for("return [...document.querySelectorAll('button')]"
                             ".some((b) => b.textContent.includes('检查更新'));", timeout=10)
    checks.check("the settings page offers the update check", bool(ready))
    _click(session, "检查更新")
    offered = session.wait_for("""
        const dialog = [...document.querySelectorAll('.ant-modal')].find((m) => m.textContent.includes('软件更新'));
        return dialog && dialog.textContent.includes(arguments[0]) && dialog.textContent.includes(arguments[1])
          ? dialog.textContent : null;""", NEW_VERSION, NOTES, timeout=15)
    checks.check("the manual check opens the update dialog with the version and notes", bool(offered), offered)

    # The dialog's bar follows these events; they are recorded beside it to check their sum.
    session.script("""window.__updateEvents = [];
        window.__TERRACE__.listen('shell:updater-progress', (e) => window.__updateEvents.push(e.payload));""")
    _click(session, "安装更新")
    done = session.wait_for("return document.body.textContent.includes('下载完成，重启应用以完成更新');", timeout=60)
    events = session.script("return window.__updateEvents;") or []
    lengths = [e["data"]["chunkLength"] for e in events if e.get("event") == "Progress"]
    total = events[0].get("data", {}).get("contentLength") if events else None
    checks.check("the dialog downloads the package to 100 %",
                 done and events[0]["event"] == "Started" and total == len(package) and sum(lengths) == total
                 and events[-1] == {"event": "Finished"}, (done, events[:2], events[-1:], len(package)))
    checks.check("the verified package replaced the program", _read(installed) == package)
    checks.check("the program keeps its mode", os.stat(installed).st_mode & 0o7777 == 0o755,
                 oct(os.stat(installed).st_mode))
    checks.check("nothing is left beside the program", not os.path.exists(installed + ".new"))

    apps = [pid for pid in descendants_of(driver.process.pid)
            if (_executable_of(pid) or "").startswith(installed)]
    running = _executable_of(apps[0]) if apps else None
    checks.check("the running program is the replaced file until the restart",
                 running == installed + " (deleted)", (apps, running))
    try:
        _click(session, "重启应用")
    except RuntimeError:
        pass  # the page may go with the process image before the click is answered
    deadline = time.time() + 15
    while time.time() < deadline and apps and _executable_of(apps[0]) != installed:
        time.sleep(0.2)
    after = _executable_of(apps[0]) if apps else None
    checks.check("the restart runs the new program in the same process", after == installed, after)


def unkeyed_build_says_so(checks, session):
    """The shipped build carries no key here: its check answers in words, not with a refusal."""
    outcome = session.invoke("shell:updater.check")
    checks.check("a build without an update key says that it does not update itself",
                 outcome[0] == "rejected" and isinstance(outcome[1], dict)
                 and outcome[1].get("message", "").startswith("此版本未内置更新签名公钥"), outcome)


def scenario_update(checks, binary, webdriver, ledger, base_env, desktop=None):
    keyed = keyed_binary(binary)
    root = tempfile.mkdtemp(prefix="terrace-app-u-")
    home = AppHome("terrace-app-u-home-")
    home.accept_agreement()
    site = driver = session = None
    try:
        # The installed program is a copy, so the update replaces the copy only.
        installed = os.path.join(root, "bin", "terrace")
        os.makedirs(os.path.dirname(installed))
        shutil.copyfile(keyed, installed)
        os.chmod(installed, 0o755)
        # The new version: the same program with a few bytes more, so it differs and still runs.
        source = os.path.join(root, "terrace-0.2.0")
        with open(source, "wb") as f:
            f.write(_read(keyed) + b"\0terrace " + NEW_VERSION.encode() + b"\0")
        signed = os.path.join(root, "signed")
        os.makedirs(signed)
        subprocess.run(["sh", SIGNER, signed, source, NEW_VERSION], check=True, stdout=subprocess.DEVNULL)
        package = _read(os.path.join(signed, "package"))

        site = UpdateSite(package)
        nowhere = f"http://127.0.0.1:{refusing_port()}"
        env = home.env(base_env, **standin.endpoint_env(nowhere))
        env.update(TERRACE_DATA_URL=site.url, TERRACE_TEST_UPDATE_PUBLIC_KEY=_b64(os.path.join(signed, "trusted.pub")))
        # What an update killed half-way leaves beside the program.
        with open(installed + ".new", "wb") as f:
            f.write(_read(keyed)[:4096])
        driver = Driver(webdriver, env, ledger)
        session = Session(driver, installed)
        checks.check("a download left by an interrupted update is removed at start",
                     not os.path.exists(installed + ".new"))
        checks.guarded("the refused update checks", _bad_packages, checks, session, site, signed, installed)
        checks.guarded("the stalled download checks", _stalled_downloads_leave_the_program_running, checks, session,
                       driver, site, signed, installed)
        checks.guarded("the update dialog checks", _dialog_installs_and_restarts, checks, session, driver, site,
                       signed, installed, package)
    finally:
        if session:
            session.close()
        if driver:
            driver.note_children()
            driver.stop()
        if site:
            site.stop()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(home.root, ignore_errors=True)
