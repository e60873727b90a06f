"""Hostile input that reaches the core from the page or from its own store file.

A scenario of its own: the application starts on a home whose settings.json is nested 100,000
deep, which must be moved aside with its bytes (one Error line) and read as empty instead of
ending the core; the page's channel then refuses a value nested too deep and an over-long
favourite code, and a normal save writes a new file. Then a start with a directory where
settings.json belongs: the application runs on an empty store, leaves the directory alone and
answers a save with a Chinese error.
"""

import glob
import json
import os
import shutil

import standin
from harness import AppHome, Session, Driver, refusing_port

DEEP = 100000


DEEP_TEXT = '{"agreement_accepted_version":"v1.1","deep":' + "[" * DEEP + "]" * DEEP + "}"


def _deep_store_file(home):
    os.makedirs(home.data_dir, mode=0o700, exist_ok=True)
    with open(os.path.join(home.data_dir, "settings.json"), "w") as f:
        f.write(DEEP_TEXT)


def _session_on(home, binary, webdriver, ledger, base_env, body):
    """Starts the application on `home` with every outside source refusing, runs body(session),
    and ends it and removes the home."""
    nowhere = f"http://127.0.0.1:{refusing_port()}"
    driver = None
    try:
        driver = Driver(webdriver, home.env(base_env, **standin.endpoint_env(nowhere)), ledger)
        session = Session(driver, binary)
        try:
            body(session)
        finally:
            session.close()
    finally:
        if driver:
            driver.stop()
        shutil.rmtree(home.root, ignore_errors=True)


def hostile_store_file(checks, binary, webdriver, ledger, base_env):
    home = AppHome("terrace-app-readers-")
    _deep_store_file(home)

    def body(session):
        outcome = session.invoke("shell:store.get", {"key": "agreement_accepted_version"})
        checks.check("a store file nested 100,000 deep reads as empty", outcome == ("resolved", None), outcome)
        set_aside = glob.glob(os.path.join(home.data_dir, "settings.json.broken-*"))
        kept = None
        if len(set_aside) == 1:
            with open(set_aside[0]) as f:
                kept = f.read() == DEEP_TEXT
        checks.check("the deep store file is moved aside to settings.json.broken-<UTC stamp> with its bytes",
                     len(set_aside) == 1 and kept, set_aside)
        errors = home.log_lines("[ERROR]")
        checks.check("setting the store file aside is logged once at Error, naming where it went",
                     len(errors) == 1 and set_aside and set_aside[0] in errors[0] and "嵌套超过 64 层" in errors[0],
                     errors)

        # The page builds a value 70 levels deep: the core refuses the message before reading it.
        script = """
            const done = arguments[arguments.length - 1];
            let value = 1;
            for (let i = 0; i < 70; i++) value = [value];
            window.__TERRACE__.invoke("shell:store.set", { key: "deep", value })
              .then((v) => done(["resolved", v]), (e) => done(["rejected", e]));"""
        kind, reason = session.async_script(script)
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
        checks.check("a save writes a new store file", saved == {"agreement_accepted_version": "v1.1"}, saved)
        with open(set_aside[0]) as f:
            checks.check("the moved file keeps its bytes after the save", f.read() == DEEP_TEXT)
        checks.check("the core still runs after the hostile input",
                     session.invoke("greet", {"name": "x"})[0] == "resolved")

    _session_on(home, binary, webdriver, ledger, base_env, body)


def store_file_a_directory(checks, binary, webdriver, ledger, base_env):
    home = AppHome("terrace-app-store-dir-")
    place = os.path.join(home.data_dir, "settings.json")
    os.makedirs(os.path.join(place, "inside"))

    def body(session):
        checks.check("with a directory as settings.json the application starts and answers",
                     session.invoke("greet", {"name": "x"})[0] == "resolved")
        snapshot = session.script("return window.__TERRACE__.storeSnapshot;")
        checks.check("the page gets an empty store", snapshot == {}, snapshot)
        refusal = f"IO 错误: 设置文件 {place} 无法使用（是一个目录），设置未保存"
        outcome = session.invoke("shell:store.set", {"key": "agreement_accepted_version", "value": "v1.1"})
        checks.check("a change to the store is refused with a Chinese error",
                     outcome == ("rejected", {"code": "IO_ERROR", "message": refusal}), outcome)
        outcome = session.invoke("shell:store.save")
        checks.check("a save is refused with the same error",
                     outcome == ("rejected", {"code": "IO_ERROR", "message": refusal}), outcome)
        errors = home.log_lines("[ERROR]")
        checks.check("the unusable store file is logged once at Error",
                     len(errors) == 1 and f"设置文件 {place} 无法使用（是一个目录）" in errors[0], errors)
        checks.check("the directory is left where it was",
                     os.path.isdir(os.path.join(place, "inside"))
                     and not glob.glob(os.path.join(home.data_dir, "settings.json.*")),
                     os.listdir(home.data_dir))

    _session_on(home, binary, webdriver, ledger, base_env, body)
