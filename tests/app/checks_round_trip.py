"""Checks of what the core hands the page before and between calls: the store file in the
document-start script, and read answers that stay right across writes."""


def store_snapshot(checks, session):
    """The main page starts with the store file the test wrote (the agreement accepted), frozen."""
    seen = session.script("""
        const s = window.__TERRACE__.storeSnapshot;
        return s === undefined ? null : [JSON.stringify(s), Object.isFrozen(s)];""")
    checks.check("the main page gets the store file in its start script",
                 seen is not None and '"agreement_accepted_version":"v1.1"' in seen[0] and seen[1] is True, seen)


def reads_follow_writes(checks, session):
    """A kept read answer gives way to the write that changes it, both ways."""
    first = session.value("get_favorites")
    session.value("add_favorite", {"code": "JPN"})
    added = session.value("get_favorites")
    session.value("remove_favorite", {"code": "JPN"})
    removed = session.value("get_favorites")
    checks.check("get_favorites follows add_favorite and remove_favorite at once",
                 "JPN" in added and "JPN" not in removed and removed == first, [first, added, removed])
