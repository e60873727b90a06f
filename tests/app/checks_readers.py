"""Hostile input that reaches the core from the page or from its own store file.

A scenario of its own: the application starts on a home whose settings.json is nested 100,000
deep, which must read as empty (with a warning in the log) instead of ending the core; the page's
channel then refuses a value nested too deep and an over-long favourite code, and a normal save
replaces the file.
"""

import json
import os
import shutil

import standin
from harness import AppHome, Session, Driver, refusing_port

DEEP = 100000


def _deep_store_file(home):
    os.makedirs(home.data_dir, mode=0o700, exist_ok=True)
    with open(os.path.join(home.data_dir, "settings.json"), "w") as f:
        f.write('{"agreement_accepted_version":"v1.1","deep":' + "[" * DEEP + "]" * DEEP + "}")


def _log_text(home):
    path = os.path.join(home.data_dir, "logs", "Terrace.log")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def hostile_store_file(checks, binary, webdriver, ledger, base_env):
    home = AppHome("terrace-app-readers-")
    _deep_store_file(home)
    nowhere = f"http://127.0.0.1:{refusing_port()}"
    driver = None
    try:
        driver = Driver(webdriver, home.env(base_env, **standin.endpoint_env(nowhere)), ledger)
        session = Session(driver, binary)
        try:
            outcome = session.invoke("shell:store.get", {"key": "agreement_accepted_version"})
            checks.check("a store file nested 100,000 deep reads as empty", outcome == ("resolved", None), outcome)
            checks.check("the deep store file is logged as a warning",
                         "[WARN] settings.json is not a JSON object and reads as empty" in _log_text(home),
                         _log_text(home)[-500:])

            # The page builds a value 70 levels deep: the core refuses the message before reading it.
            body = """
                const done = arguments[arguments.length - 1];
                let value = 1;
                for (let i = 0; i < 70; i++) value = [value];
                window.__TERRACE__.invoke("shell:store.set", { key: "deep", value })
                  .then((v) => done(["resolved", v]), (e) => done(["rejected", e]));"""
            kind, reason = session.async_script(body)
            checks.check("a page message nested too deep is refused with plain text",
                         kind == "rejected" and isinstance(reason, str)
                         and reason.startswith("invalid IPC message: 嵌套超过 64 层"), (kind, reason))

            outcome = session.invoke("add_favorite", {"code": "A" * 300})
            checks.check("an over-long favourite code is refused as a bad argument",
                         outcome == ("rejected", "invalid args `code` for command `add_favorite`: invalid length "
                                                 "300, expected a string of at most 256 bytes"), outcome)
            outcome = session.invoke("get_favorites")
            checks.check("the over-long code was not stored", outcome == ("resolved", []), outcome)

            session.value("shell:store.set", {"key": "agreement_accepted_version", "value": "v1.1"})
            session.value("shell:store.save")
            with open(os.path.join(home.data_dir, "settings.json")) as f:
                saved = json.load(f)
            checks.check("a save replaces the deep store file", saved == {"agreement_accepted_version": "v1.1"},
                         saved)
            checks.check("the core still runs after the hostile input",
                         session.invoke("greet", {"name": "x"})[0] == "resolved")
        finally:
            session.close()
    finally:
        if driver:
            driver.stop()
        shutil.rmtree(home.root, ignore_errors=True)
