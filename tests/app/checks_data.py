"""Checks of the data side through the real bridge: app.db and the settings, the schedule import
with its events, and the read commands over the imported document."""

import os
import time

import standin

SCHEMA_VERSION = 5
MATCH_COUNT = 104


def wait_for_preload(home, timeout=15.0):
    """The number of matches in app.db once the start-up preload has written them (or at the
    timeout). app.db is read read-only while the application runs."""
    deadline = time.time() + timeout
    count = None
    while time.time() < deadline:
        try:
            count = home.query("SELECT COUNT(*) FROM matches")[0][0]
        except Exception as error:  # the file or table may not exist yet
            count = repr(error)
        if count == MATCH_COUNT:
            return count
        time.sleep(0.1)
    return count


def database_and_config(checks, session, home, stand_in):
    count = wait_for_preload(home)
    checks.check("the start-up preload writes the document's matches into app.db",
                 count == MATCH_COUNT, count)
    checks.check("the preload fetched the first schedule source only",
                 [r["path"] for r in stand_in.seen()] == [standin.SCHEDULE_PATHS[0]],
                 [r["path"] for r in stand_in.seen()])
    version = home.query("PRAGMA user_version")[0][0]
    checks.check("a fresh app.db is at user_version 5", version == SCHEMA_VERSION, version)
    stored = home.query("SELECT home, away, home_score, away_score, status FROM matches WHERE id = 1")
    checks.check("a finished match is stored with its score",
                 stored == [("MEX", "RSA", 2, 1, "FINISHED")], stored)

    outcome = session.invoke("set_config", {"key": "refresh_interval", "value": "45 秒"})
    checks.check("set_config of a plain key resolves with null", outcome == ("resolved", None), outcome)
    outcome = session.invoke("get_config", {"key": "refresh_interval"})
    checks.check("get_config reads the plain key back", outcome == ("resolved", "45 秒"), outcome)
    row = home.query("SELECT value FROM app_config WHERE key = 'refresh_interval'")
    checks.check("a plain key is stored in app.db", row == [("45 秒",)], row)

    hostile = "k'); DROP TABLE matches; --"
    outcome = session.invoke("set_config", {"key": hostile, "value": "v\u0000'\"x"})
    read = session.invoke("get_config", {"key": hostile})
    count = home.query("SELECT COUNT(*) FROM matches")[0][0]
    checks.check("a key and value full of quotes are stored as text and read back, nothing else changes",
                 outcome == ("resolved", None) and read == ("resolved", "v\u0000'\"x") and count == MATCH_COUNT,
                 (outcome, read, count))

    outcome = session.invoke("get_config", {"key": "never_set"})
    checks.check("get_config of an absent key is refused as NOT_FOUND",
                 outcome == ("rejected", {"code": "NOT_FOUND", "message": "未找到: 配置项 'never_set' 不存在"}),
                 outcome)

    token = "fd-token-7Qx93KpLmZ0"
    outcome = session.invoke("set_config", {"key": "football_data_token", "value": token})
    checks.check("set_config of the football-data token resolves with null", outcome == ("resolved", None), outcome)
    outcome = session.invoke("get_config", {"key": "football_data_token"})
    checks.check("the football-data token reads back unchanged", outcome == ("resolved", token), outcome)
    listed = session.value("get_all_config")
    checks.check("get_all_config lists both keys with their values",
                 {"key": "football_data_token", "value": token} in listed
                 and {"key": "refresh_interval", "value": "45 秒"} in listed, listed)
    raw = home.database_bytes()
    checks.check("neither app.db nor app.db-wal holds the token's bytes",
                 raw and token.encode() not in raw, f"{len(raw)} bytes, token found: {token.encode() in raw}")
    row = home.query("SELECT value FROM app_config WHERE key = 'football_data_token'")
    checks.check("the token's row keeps an empty value", row == [("",)], row)
    return token


def schedule_import(checks, session, home, stand_in, token, live_match):
    before = len(stand_in.seen())
    outcome, payloads = session.invoke_and_collect("schedule-ready", "reload_schedule")
    checks.check("reload_schedule resolves with null", outcome == ("resolved", None), outcome)
    checks.check("the page receives schedule-ready with a null payload after a reload",
                 len(payloads) >= 1 and all(p is None for p in payloads), payloads)
    # With the token set, the reload ends with the football-data step, which turns one match
    # live and says so with a second schedule-ready.
    checks.check("the football-data change is announced with a second schedule-ready",
                 len(payloads) == 2, payloads)
    sent = stand_in.seen()[before:]
    fd = [r for r in sent if r["path"] == standin.FOOTBALL_DATA_PATH]
    checks.check("the reload fetched the schedule then football-data",
                 [r["path"] for r in sent] == [standin.SCHEDULE_PATHS[0], standin.FOOTBALL_DATA_PATH],
                 [r["path"] for r in sent])
    checks.check("football-data receives the stored token in X-Auth-Token",
                 len(fd) == 1 and fd[0]["headers"].get("x-auth-token") == token,
                 [r["headers"].get("x-auth-token") for r in fd])
    stored = home.query("SELECT status, home_score, away_score FROM matches WHERE id = ?", live_match)
    checks.check("the football-data update is written to app.db", stored == [("LIVE", 1, 0)], stored)


def schedule_error(checks, session, home):
    outcome, payloads = session.invoke_and_collect("schedule-error", "reload_schedule")
    checks.check("reload_schedule resolves with null when every source fails", outcome == ("resolved", None), outcome)
    checks.check("with failing sources and no cache the page receives schedule-error with a text",
                 len(payloads) == 1 and isinstance(payloads[0], str)
                 and payloads[0].startswith("所有赛程数据源均失败: ")
                 and "/openfootball/worldcup.json/master/2026/worldcup.json 请求失败" in payloads[0], payloads)
    count = home.query("SELECT COUNT(*) FROM matches")[0][0]
    checks.check("nothing is written when every source fails", count == 0, count)
    schedule = session.value("get_schedule")
    checks.check("get_schedule answers an empty list without data", schedule == [], schedule)
    version = home.query("PRAGMA user_version")[0][0]
    checks.check("the second fresh app.db is at user_version 5 as well", version == SCHEMA_VERSION, version)


def cached_schedule(checks, session, home, live_match):
    outcome, payloads = session.invoke_and_collect("schedule-ready", "reload_schedule")
    checks.check("with failing sources and a cached schedule the page receives schedule-ready",
                 outcome == ("resolved", None) and payloads == [None], (outcome, payloads))
    count = home.query("SELECT COUNT(*) FROM matches")[0][0]
    schedule = session.value("get_schedule")
    live = [m["id"] for m in schedule if m["status"] == "LIVE"]
    checks.check("the cached matches stay as they were, the live one included",
                 count == MATCH_COUNT and len(schedule) == MATCH_COUNT and live == [live_match], (count, live))


def read_side(checks, session, document, live_match):
    schedule = session.value("get_schedule")
    checks.check("get_schedule without a filter lists every match", len(schedule) == MATCH_COUNT, len(schedule))
    first = next((m for m in schedule if m["id"] == 1), None)
    checks.check("a match record carries the document's teams, score, stage, group and venue",
                 first is not None and list(first.keys()) == [
                     "id", "utcKickoff", "beijingKickoff", "stage", "group", "home", "away",
                     "homeScore", "awayScore", "status", "venue"]
                 and (first["utcKickoff"], first["beijingKickoff"], first["stage"], first["group"], first["home"],
                      first["away"], first["homeScore"], first["awayScore"], first["status"], first["venue"])
                 == ("2026-06-11T18:00:00Z", "2026-06-12 02:00", "group", "A", "MEX", "RSA", 2, 1, "FINISHED",
                     "Mexico City"), first)
    kickoffs = [m["utcKickoff"] for m in schedule]
    checks.check("get_schedule is ordered by kickoff", kickoffs == sorted(kickoffs), kickoffs[:5])
    final = next((m for m in schedule if m["id"] == 104), {})
    final_date = next(m["date"] for m in document["matches"] if m["num"] == 104)
    checks.check("a future match carries the moved date and no score",
                 final.get("utcKickoff", "").startswith(final_date) and final.get("homeScore") is None
                 and final.get("status") == "SCHEDULED" and final.get("stage") == "final", final)

    group_a = session.value("get_schedule", {"filter": {"group": "a"}})
    expected_a = sorted(m["num"] for m in document["matches"] if m.get("group") == "Group A")
    checks.check("get_schedule with a group filter lists that group's matches (case ignored)",
                 sorted(m["id"] for m in group_a) == expected_a and all(m["group"] == "A" for m in group_a),
                 [m["id"] for m in group_a])
    mexico = session.value("get_schedule", {"filter": {"team": "MEX", "stage": "group"}})
    checks.check("get_schedule with a team and stage filter lists Mexico's three group matches",
                 len(mexico) == 3 and all("MEX" in (m["home"], m["away"]) for m in mexico), mexico)
    none = session.value("get_schedule", {"filter": {"date": "1999-01-01"}})
    checks.check("a date filter that matches nothing gives an empty list", none == [], none)
    outcome = session.invoke("get_schedule", {"filter": 5})
    checks.check("an ill-typed filter is refused with plain text",
                 outcome[0] == "rejected" and isinstance(outcome[1], str) and "filter" in outcome[1], outcome)

    standings = session.value("get_standings")
    # A group's table lists its named teams; a play-off slot still named by its placeholder only
    # appears once it has a finished match.
    sides = {}
    for match in document["matches"]:
        if "group" in match:
            for side in (match["team1"], match["team2"]):
                if "Play-off" not in side or "score" in match:
                    sides.setdefault(match["group"][len("Group "):], set()).add(side)
    expected = [(group, len(sides[group])) for group in sorted(sides)]
    checks.check("get_standings answers the 12 groups A to L with their teams",
                 [(g["group"], len(g["rows"])) for g in standings] == expected and len(expected) == 12
                 and all(len(g["rows"]) in (3, 4) for g in standings),
                 ([(g["group"], len(g["rows"])) for g in standings], expected))
    group_a_rows = {r["teamCode"]: r for r in standings[0]["rows"]} if standings else {}
    mex = group_a_rows.get("MEX", {})
    checks.check("the standings count the finished match: Mexico first with 3 points and +1",
                 standings and standings[0]["rows"][0]["teamCode"] == "MEX"
                 and (mex.get("played"), mex.get("win"), mex.get("gf"), mex.get("ga"), mex.get("points"))
                 == (1, 1, 2, 1, 3), standings[0] if standings else standings)
    kor = group_a_rows.get("KOR", {})
    checks.check("a goalless finished match is a draw for both sides",
                 (kor.get("played"), kor.get("draw"), kor.get("points")) == (1, 1, 1), kor)

    bracket = session.value("get_bracket")
    checks.check("get_bracket answers the six knockout rounds in order with their labels",
                 [(r["stage"], r["stageLabel"]) for r in bracket] == [
                     ("round_of_32", "32 强"), ("round_of_16", "16 强"), ("quarter", "1/4 决赛"),
                     ("semi", "半决赛"), ("third_place", "季军赛"), ("final", "决赛")],
                 [(r["stage"], r["stageLabel"]) for r in bracket])
    checks.check("the rounds hold 16, 8, 4, 2, 1 and 1 matches",
                 [len(r["matches"]) for r in bracket] == [16, 8, 4, 2, 1, 1], [len(r["matches"]) for r in bracket])
    checks.check("the final pairs the semi-final winners as the document names them",
                 bracket and (bracket[-1]["matches"][0]["home"], bracket[-1]["matches"][0]["away"]) == ("W101", "W102"),
                 bracket[-1]["matches"] if bracket else bracket)

    overview = session.value("get_overview")
    checks.check("get_overview lists the live match and names the next kickoff",
                 [m["id"] for m in overview["live"]] == [live_match] and overview["nextMatch"] is not None
                 and overview["nextMatch"]["status"] == "SCHEDULED", overview)


def secrets_stay_out_of_files(checks, home, secrets):
    """No file the application wrote in its home (app.db, its log, settings.json, the web view's
    storage and caches) holds a secret's bytes; they live in the desktop secret store only."""
    secrets = [s.encode() for s in secrets if s]
    holders = []
    scanned = 0
    for folder, _, names in os.walk(home.root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            scanned += 1
            if any(secret in data for secret in secrets):
                holders.append(os.path.relpath(path, home.root))
    checks.check("no file in the application's home holds the token or the AI key",
                 len(secrets) == 2 and scanned > 0 and not holders, (len(secrets), scanned, holders))
