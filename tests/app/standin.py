"""The loopback stand-in for every outside host the application talks to: the three schedule
sources, football-data and the AI chat endpoints. It records each request (path, headers, body)
so the checks can see what the application sent, and nothing ever reaches a real host.
"""

import copy
import datetime
import http.server
import json
import os
import threading
import time

SCHEDULE_PATHS = (
    "/terrace/data/worldcup-2026.json",
    "/gh/openfootball/worldcup.json@master/2026/worldcup.json",
    "/openfootball/worldcup.json/master/2026/worldcup.json",
)
FOOTBALL_DATA_PATH = "/v4/competitions/WC/matches"
OPENAI_PATH = "/v1/chat/completions"
ANTHROPIC_PATH = "/v1/messages"

AI_ANSWER = "墨西哥近五场三胜，防守稳固。（来自本地替身）"

# Matches that stay in the past without a score: one is still SCHEDULED after its kickoff, the
# other is reported as being played by the football-data stand-in.
PAST_UNPLAYED = 4
LIVE_MATCH = 5


def fixture_path():
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "worldcup-2026.json")


def build_schedule_document(today=None):
    """The fixture with its dates moved so the document fits the real clock: the matches with a
    full-time score (and the unplayed one above) stay in June 2026, in the past; the live match
    kicks off an hour before now; every other match keeps its order and spacing but starts from
    ten days after today."""
    with open(fixture_path(), encoding="utf-8") as f:
        document = json.load(f)
    today = today or datetime.datetime.now(datetime.timezone.utc).date()
    moved = [m for m in document["matches"] if "score" not in m and m["num"] not in (PAST_UNPLAYED, LIVE_MATCH)]
    first = min(datetime.date.fromisoformat(m["date"]) for m in moved)
    shift = (today + datetime.timedelta(days=10)) - first
    for match in moved:
        match["date"] = (datetime.date.fromisoformat(match["date"]) + shift).isoformat()
    # The live match kicked off an hour ago: one stored live long after any match could have
    # ended is stale and no longer shown live.
    kickoff_soon(document, LIVE_MATCH, -61)
    return document


def kickoff_soon(document, num, minutes):
    """Moves match `num` to kick off `minutes` to `minutes` + 1 after now, written in UTC-4 as the
    document writes its eastern venues. Returns the UTC kickoff."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    kickoff = now + datetime.timedelta(minutes=minutes + 1)
    local = kickoff - datetime.timedelta(hours=4)
    match = next(m for m in document["matches"] if m["num"] == num)
    match["date"] = local.date().isoformat()
    match["time"] = local.strftime("%H:%M") + " UTC-4"
    return kickoff


def utc_kickoff(match):
    """The UTC instant of an openfootball entry ("HH:MM UTC±H"), as football-data writes it."""
    clock, zone = match["time"].split(" ")
    hours, minutes = (int(x) for x in clock.split(":"))
    offset = int(zone[3:])
    local = datetime.datetime.fromisoformat(match["date"]).replace(hour=hours, minute=minutes)
    return (local - datetime.timedelta(hours=offset)).strftime("%Y-%m-%dT%H:%M:%SZ")


class StandIn:
    def __init__(self, schedule_document, live_teams):
        """`live_teams`: (home code, away code) of the match football-data reports IN_PLAY."""
        self.schedule_body = json.dumps(schedule_document, ensure_ascii=False).encode()
        live = next(m for m in schedule_document["matches"] if m["num"] == LIVE_MATCH)
        self.football_data_body = json.dumps({"matches": [{
            "utcDate": utc_kickoff(live),
            "status": "IN_PLAY",
            "homeTeam": {"tla": live_teams[0], "name": live["team1"]},
            "awayTeam": {"tla": live_teams[1], "name": live["team2"]},
            "score": {"fullTime": {"home": 1, "away": 0}},
        }]}).encode()
        self.requests = []
        self.lock = threading.Lock()
        # Seconds each AI answer is held back before it is sent: a slow AI service, whose answer
        # reaches the page long after the question. Each request waits in a thread of its own.
        self.ai_delay = 0.0
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                stand_in.record(self, b"")
                path = self.path.split("?")[0]
                if path in SCHEDULE_PATHS:
                    self.answer(200, stand_in.schedule_body)
                elif path == FOOTBALL_DATA_PATH:
                    self.answer(200, stand_in.football_data_body)
                else:
                    self.answer(404, b'{"error":"not here"}')

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length)
                stand_in.record(self, body)
                path = self.path.split("?")[0]
                if path in (OPENAI_PATH, ANTHROPIC_PATH) and stand_in.ai_delay > 0:
                    time.sleep(stand_in.ai_delay)
                if path == OPENAI_PATH:
                    answer = {"choices": [{"message": {"role": "assistant", "content": AI_ANSWER}}]}
                elif path == ANTHROPIC_PATH:
                    answer = {"content": [{"type": "text", "text": AI_ANSWER}]}
                else:
                    self.answer(404, b'{"error":"not here"}')
                    return
                self.answer(200, json.dumps(answer, ensure_ascii=False).encode())

            def answer(self, status, body):
                self.send_response(status)
                self.send_header("Content-Type", "application/json; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def set_live_score(self, home_score, away_score):
        """What the football-data answer reports for the live match from now on."""
        body = json.loads(self.football_data_body)
        body["matches"][0]["score"]["fullTime"] = {"home": home_score, "away": away_score}
        self.football_data_body = json.dumps(body).encode()

    def record(self, handler, body):
        with self.lock:
            self.requests.append({"method": handler.command, "path": handler.path,
                                  "headers": {k.lower(): v for k, v in handler.headers.items()}, "body": body})

    def seen(self, path=None):
        with self.lock:
            return [copy.copy(r) for r in self.requests if path is None or r["path"].split("?")[0] == path]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def endpoint_env(base_url):
    """Points every outside service of the application at `base_url`."""
    return {name: base_url for name in (
        "TERRACE_DATA_URL", "TERRACE_SCHEDULE_MIRROR_URL", "TERRACE_SCHEDULE_RAW_URL",
        "TERRACE_FOOTBALL_DATA_URL", "TERRACE_ANTHROPIC_URL", "TERRACE_OPENAI_URL")}
