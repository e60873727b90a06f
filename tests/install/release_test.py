#!/usr/bin/env python3
"""Makes a release the way a person does (`make release`) from a copy of the source tree whose
project() line names a newer version, signed with a throw-away minisign key pair, and updates a
copy of the installed program from its output over a loopback stand-in of the download site.

It shows that the release holds the stripped executable the Debian package ships, a signature
whose trusted comment names file and version, and a manifest that points at it; that a key pair
that does not match and a download address the updater would refuse are turned away; and that
the one changed version line reaches the core (get_system_info, the updater), the page (sidebar,
settings), the metainfo and the package, so that the updated program answers a manifest at its
own version with "already the latest".

The release compiles the program once more (only the `terrace` target, without the tests): the
slow part, whose time is printed. The program the update starts from is the test build beside
the tests (terrace_keyed_for_tests), which trusts the key this test makes; the updated one trusts
it because the release build embedded it. Needs a display and a session bus of its own
(tests/CMakeLists.txt runs it under xvfb-run and run-with-keyring.sh).

usage: release_test.py <source dir> <test build of the program> <WebKitWebDriver>
"""

import base64
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "app"))

import standin  # noqa: E402
from harness import AppHome, Checks, Driver, ProcessLedger, Session, refusing_port  # noqa: E402

PROJECT_LINE = re.compile(r"^project\(terrace VERSION (\d+)\.(\d+)\.(\d+)", re.M)
RELEASE_DATE = re.compile(r'^set\(TERRACE_RELEASE_DATE "([0-9-]+)"\)', re.M)
# A newline, quotes and Chinese: the manifest must carry them as they are.
NOTES = '新增：点球大战动画\n修复 "比分" 显示'
UP_TO_DATE = "当前已是最新版本"
JOBS = os.environ.get("TERRACE_RELEASE_JOBS", "4")


def copy_tree(source, target, version):
    """The source tree without build output, its page libraries linked rather than copied, and
    the project() line changed to `version`. Returns the release date the copy names."""
    def ignore(folder, names):
        here = Path(folder)
        if here == source:
            return {n for n in names if n.startswith("build") or n == ".git"}
        if here == source / "ui":
            return {"node_modules", "dist", "test-results"} & set(names)
        return set()

    shutil.copytree(source, target, ignore=ignore)
    (target / "ui" / "node_modules").symlink_to(source / "ui" / "node_modules")
    lists = target / "CMakeLists.txt"
    text, count = PROJECT_LINE.subn(f"project(terrace VERSION {version}", lists.read_text())
    if count != 1:
        raise RuntimeError(f"CMakeLists.txt holds {count} project() lines with a version")
    lists.write_text(text)
    return RELEASE_DATE.search(text).group(1)


class DownloadSite:
    """Serves a release folder as the download site and the product's data storage would: the
    manifest at /terrace/update.json, every other file at its path below the folder. Remembers the
    User-Agent of each manifest request."""

    def __init__(self, folder):
        self.agents = []
        folder = folder.resolve()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                if path == "/terrace/update.json":
                    site.agents.append(self.headers.get("User-Agent"))
                    path = "/update.json"
                target = (folder / path.lstrip("/")).resolve()
                if target.is_file() and target.is_relative_to(folder):
                    body = target.read_bytes()
                    self.send_response(200)
                else:
                    body = b""
                    self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def make_release(tree, build, key, public_key, base_url):
    """`make release` in the copy (its `deps` step, which installs packages, taken as done)."""
    return subprocess.run(
        ["make", "-C", str(tree), "-o", "deps", "release", f"RELEASE_KEY={key}",
         f"RELEASE_PUBLIC_KEY={public_key}", f"RELEASE_BASE_URL={base_url}", f"RELEASE_NOTES={NOTES}",
         f"RELEASE_BUILD={build}", f"JOBS={JOBS}"],
        capture_output=True, text=True, stdin=subprocess.DEVNULL)


def refused_address(checks, tree, build, keys):
    """A download address the updater would not use is refused before anything is built."""
    made = make_release(tree, build, keys / "trusted.key", keys / "trusted.pub", "http://downloads.example.com")
    checks.check("a release to a plain http address is refused before building",
                 made.returncode != 0 and "must be an https address" in made.stderr
                 and not (build / "CMakeCache.txt").exists(), made.stderr[-2000:])


def refused_key_pair(checks, tree, build, keys, site):
    """A secret key that is not the embedded public key's other half is refused after signing,
    and no release is left behind. (The build is unchanged: only signing runs again.)"""
    made = make_release(tree, build, keys / "other.key", keys / "trusted.pub", site.url)
    out = build / "release"
    checks.check("a secret key from another pair is refused and leaves no release",
                 made.returncode != 0 and "are not one key pair" in made.stderr
                 and not (out / "update.json").exists() and not any(out.glob("*/terrace")),
                 made.stdout[-2000:] + made.stderr[-2000:])


def release_output(checks, build, out, version, keys, site):
    """The files of the release, and the package that the same build makes."""
    executable = out / version / "terrace"
    signature = out / version / "terrace.minisig"
    manifest = json.loads((out / "update.json").read_text(encoding="utf-8"))
    checks.check("the manifest names the version, the notes, the publishing time and the package",
                 sorted(manifest) == ["notes", "platforms", "pub_date", "version"]
                 and manifest["version"] == version and manifest["notes"] == NOTES
                 and re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", manifest["pub_date"])
                 and list(manifest["platforms"]) == ["linux-x86_64"], manifest)
    platform = manifest["platforms"]["linux-x86_64"]
    checks.check("the package URL is the base URL, the version and the file name",
                 platform["url"] == f"{site.url}/{version}/terrace", platform["url"])
    checks.check("the manifest's signature is the .minisig file in base64",
                 base64.b64decode(platform["signature"], validate=True) == signature.read_bytes())

    verified = subprocess.run(["minisign", "-V", "-p", str(keys / "trusted.pub"), "-m", str(executable),
                               "-x", str(signature)], capture_output=True, text=True)
    comment = re.search(r"^trusted comment: (.*)$", signature.read_text(), re.M)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(re.match(r"timestamp:(\d+)", comment.group(1))
                                                             .group(1)))) if comment else None
    checks.check("minisign verifies the signature with the public key",
                 verified.returncode == 0, verified.stdout + verified.stderr)
    checks.check("the trusted comment names the time, the file and the version, tab-separated",
                 comment is not None
                 and re.fullmatch(rf"timestamp:\d+\tfile:terrace\tversion:{re.escape(version)}", comment.group(1))
                 and stamp == manifest["pub_date"], comment and comment.group(1))

    sections = subprocess.run(["readelf", "-S", "-W", str(executable)], capture_output=True, text=True).stdout
    checks.check("the released executable is a stripped program with mode 0755",
                 ".text" in sections and ".debug_info" not in sections and ".symtab" not in sections
                 and executable.stat().st_mode & 0o777 == 0o755, oct(executable.stat().st_mode))

    packaged = subprocess.run(["cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"),
                               "-B", str(build / "cpack")], capture_output=True, text=True)
    debs = list((build / "cpack").glob("*.deb"))
    made = packaged.returncode == 0 and len(debs) == 1
    checks.check("the release build makes its Debian package", made, packaged.stdout[-1500:] + packaged.stderr[-1500:])
    if made:
        field = subprocess.run(["dpkg-deb", "-f", str(debs[0]), "Version"], capture_output=True, text=True)
        checks.check("the package's version is the project version", field.stdout.strip() == version, field.stdout)
        root = build / "cpack" / "root"
        subprocess.run(["dpkg-deb", "-x", str(debs[0]), str(root)], check=True)
        checks.check("the released executable is the one the package ships",
                     (root / "usr/bin/terrace").read_bytes() == executable.read_bytes())


def built_files(checks, tree, build, version, date):
    """The version in the files of the release build that are not the executable."""
    metainfo = (build / "data/com.terrace.app.metainfo.xml").read_text(encoding="utf-8")
    checks.check("the metainfo's release is the project version, dated by the project",
                 f'<release version="{version}" date="{date}"/>' in metainfo, metainfo[-300:])
    bundle = [p.name for p in (tree / "ui/dist/assets").glob("*.js") if version in p.read_text(encoding="utf-8")]
    checks.check("the page the release embeds was built with the project version", bool(bundle), bundle)


def update_and_run(checks, webdriver, ledger, keyed, keys, site, out, old, version):
    """Updates a copy of the installed program from the release, then runs the new program."""
    home = AppHome("terrace-release-home-")
    home.accept_agreement()
    installed = Path(home.root) / "bin" / "terrace"
    installed.parent.mkdir()
    shutil.copyfile(keyed, installed)
    installed.chmod(0o755)
    nowhere = f"http://127.0.0.1:{refusing_port()}"
    env = home.env(os.environ, **standin.endpoint_env(nowhere))
    env["TERRACE_DATA_URL"] = site.url
    released = (out / version / "terrace").read_bytes()
    try:
        driver = Driver(webdriver, dict(env, TERRACE_TEST_UPDATE_PUBLIC_KEY=base64.b64encode(
            (keys / "trusted.pub").read_bytes()).decode()), ledger)
        try:
            session = Session(driver, str(installed))
            found = session.invoke("shell:updater.check")
            checks.check(f"the program at {old} is offered {version} with its notes",
                         found[0] == "resolved" and (found[1] or {}).get("version") == version
                         and found[1].get("body") == NOTES and found[1].get("currentVersion") == old, found)
            done = session.invoke("shell:updater.download_and_install")
            checks.check("the release downloads, verifies and installs", done == ("resolved", None), done)
            session.close()
        finally:
            driver.stop()
        checks.check("the installed program is now the released executable, mode 0755",
                     installed.read_bytes() == released and installed.stat().st_mode & 0o777 == 0o755)

        # The new program, started afresh: it trusts the key the release embedded, no other.
        driver = Driver(webdriver, env, ledger)
        try:
            session = Session(driver, str(installed))
            info = session.invoke("get_system_info")
            checks.check("get_system_info reports the new version",
                         info[0] == "resolved" and info[1].get("app_version") == version, info)
            shown = session.wait_for("return document.body.textContent.includes('无关。v' + arguments[0]);",
                                     version, timeout=15)
            checks.check("the sidebar shows the new version", bool(shown))
            found = session.invoke("shell:updater.check")
            checks.check("a manifest at the new version is no update for the updated program",
                         found == ("resolved", None), found)
            checks.check("the updated program asks for the manifest as the new version",
                         site.agents and site.agents[-1] == f"Terrace/{version}", site.agents)
            session.script("window.history.pushState({}, '', '/settings');"
                           "window.dispatchEvent(new PopStateEvent('popstate'));")
            shown = session.wait_for("return document.body.textContent.includes('当前版本 v' + arguments[0]);",
                                     version, timeout=15)
            checks.check("the settings page shows the new version", bool(shown))
            session.script("""[...document.querySelectorAll('button')]
                .find((b) => b.textContent.includes('检查更新') && b.offsetParent !== null)?.click();""")
            latest = session.wait_for("return document.body.textContent.includes(arguments[0]);", UP_TO_DATE,
                                      timeout=20)
            checks.check(f"the settings page's update check answers \"{UP_TO_DATE}\"", bool(latest))
            session.close()
        finally:
            driver.stop()
    finally:
        shutil.rmtree(home.root, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    source, keyed, webdriver = Path(sys.argv[1]).resolve(), Path(sys.argv[2]), sys.argv[3]
    major, minor, patch = map(int, PROJECT_LINE.search((source / "CMakeLists.txt").read_text()).groups())
    old = f"{major}.{minor}.{patch}"
    # Newer, and a number no library in the page's bundle happens to carry.
    version = f"{major}.{minor}.{patch + 100}"
    checks = Checks()
    ledger = ProcessLedger()
    scratch = Path(tempfile.mkdtemp(prefix="terrace-release-"))
    site = None
    try:
        tree, build, keys = scratch / "tree", scratch / "build", scratch / "keys"
        date = copy_tree(source, tree, version)
        keys.mkdir()
        for name in ("trusted", "other"):
            subprocess.run(["minisign", "-G", "-W", "-p", str(keys / f"{name}.pub"), "-s", str(keys / f"{name}.key")],
                           check=True, stdout=subprocess.DEVNULL)
        out = build / "release"
        site = DownloadSite(out)
        checks.guarded("the refused address", refused_address, checks, tree, build, keys)

        started = time.monotonic()
        made = make_release(tree, build, keys / "trusted.key", keys / "trusted.pub", site.url)
        print(f"the release build took {time.monotonic() - started:.0f} s", flush=True)
        checks.check("make release with a matching key pair succeeds", made.returncode == 0,
                     made.stdout[-3000:] + made.stderr[-3000:])
        if made.returncode != 0:
            return 1
        checks.check("make release says where to upload what", "update.json to {TERRACE_DATA_URL}/terrace/update.json"
                     in made.stdout, made.stdout[-1000:])
        checks.guarded("the release's files", release_output, checks, build, out, version, keys, site)
        checks.guarded("the release build's version", built_files, checks, tree, build, version, date)
        checks.guarded("the update from the release", update_and_run, checks, webdriver, ledger, keyed, keys, site,
                       out, old, version)
        checks.guarded("the refused key pair", refused_key_pair, checks, tree, build, keys, site)
    finally:
        if site:
            site.stop()
        ledger.end_all()
        shutil.rmtree(scratch, ignore_errors=True)
    ended = ledger.unasked_ends()
    checks.check("no application ended unless the test ended it (no crash)", not ended, "\n     ".join(ended))
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
