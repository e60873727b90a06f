"""Checks of the prediction game, the match analysis and the AI assistant through the real
bridge, with the AI endpoint served by the loopback stand-in."""

import json

import standin

STARTED = {"code": "INVALID_INPUT", "message": "参数无效: 比赛已开始，无法竞猜"}
REFUSAL = ("抱歉，本助手只提供赛事资讯解读，不能也不会提供任何投注、竞猜、赔率或博彩相关建议。"
           "你可以问我球队近期状态、数据对比、战术特点等资讯类问题。")
AI_KEY = "sk-standin-Vb82LqP0zR"


def predictions_and_analysis(checks, session, home, future_match, live_match):
    outcome = session.invoke("save_prediction", {"matchId": future_match, "pick": "home_win"})
    checks.check("save_prediction for a future match resolves with null", outcome == ("resolved", None), outcome)
    outcome = session.invoke("save_prediction", {"matchId": future_match, "pick": " draw "})
    checks.check("a pick may be changed before kickoff", outcome == ("resolved", None), outcome)
    listed = session.value("get_predictions")
    checks.check("get_predictions lists the pick as pending",
                 listed == [{"matchId": future_match, "pick": "DRAW", "revealed": False, "actual": None,
                             "correct": None}], listed)
    stored = home.query("SELECT match_id, pick FROM predictions")
    checks.check("the pick is stored once in app.db", stored == [(future_match, "DRAW")], stored)

    outcome = session.invoke("save_prediction", {"matchId": standin.PAST_UNPLAYED, "pick": "AWAY_WIN"})
    checks.check("a pick after kickoff is refused as INVALID_INPUT", outcome == ("rejected", STARTED), outcome)
    outcome = session.invoke("save_prediction", {"matchId": 1, "pick": "HOME_WIN"})
    checks.check("a pick for a finished match is refused the same way", outcome == ("rejected", STARTED), outcome)
    outcome = session.invoke("save_prediction", {"matchId": live_match, "pick": "HOME_WIN"})
    checks.check("a pick for a live match is refused the same way", outcome == ("rejected", STARTED), outcome)
    outcome = session.invoke("save_prediction", {"matchId": 9999, "pick": "HOME_WIN"})
    checks.check("a pick for an unknown match is refused as NOT_FOUND",
                 outcome == ("rejected", {"code": "NOT_FOUND", "message": "未找到: 比赛 9999 不存在"}), outcome)
    outcome = session.invoke("save_prediction", {"matchId": future_match, "pick": "maybe"})
    checks.check("a pick that is not a word is refused",
                 outcome == ("rejected", {"code": "INVALID_INPUT", "message": "参数无效: 无效的预测选项"}), outcome)
    stored = home.query("SELECT match_id, pick FROM predictions")
    checks.check("refused picks write nothing", stored == [(future_match, "DRAW")], stored)
    stats = session.value("get_prediction_stats")
    checks.check("get_prediction_stats counts one pending pick",
                 stats == {"revealed": 0, "hits": 0, "hitRate": 0, "currentStreak": 0, "bestStreak": 0, "pending": 1},
                 stats)

    analysis = session.value("get_match_analysis", {"matchId": 1})
    checks.check("get_match_analysis answers the match's record",
                 list(analysis.keys()) == ["matchId", "home", "away", "homeElo", "awayElo", "homeWinProb", "drawProb",
                                           "awayWinProb", "homeForm", "awayForm", "comparisons", "note"]
                 and (analysis["matchId"], analysis["home"], analysis["away"]) == (1, "MEX", "RSA"), analysis)
    checks.check("the analysis reads the finished match: a win for Mexico, a loss for South Africa",
                 analysis["homeForm"] == "胜" and analysis["awayForm"] == "负"
                 and analysis["homeElo"] > analysis["awayElo"]
                 and abs(analysis["homeWinProb"] + analysis["drawProb"] + analysis["awayWinProb"] - 100) <= 1
                 and [c["label"] for c in analysis["comparisons"]] == ["已赛场次", "积分", "场均进球", "场均失球"],
                 analysis)
    outcome = session.invoke("get_match_analysis", {"matchId": 9999})
    checks.check("get_match_analysis of an unknown match is refused as NOT_FOUND",
                 outcome == ("rejected", {"code": "NOT_FOUND", "message": "未找到: 比赛 9999 不存在"}), outcome)


def ai_assistant(checks, session, home, stand_in):
    outcome = session.invoke("ai_ask", {"question": "墨西哥状态如何？"})
    checks.check("ai_ask without a profile is refused as AI_NOT_CONFIGURED",
                 outcome[0] == "rejected" and outcome[1].get("code") == "AI_NOT_CONFIGURED", outcome)

    key = AI_KEY
    profile = {"provider": "openai_compatible", "baseUrl": stand_in.url + "/", "model": "stand-in-model",
               "apiKey": f"  {key} "}
    outcome = session.invoke("save_ai_config", {"input": profile})
    expected = {"configured": True, "provider": "openai_compatible", "baseUrl": stand_in.url,
                "model": "stand-in-model"}
    checks.check("save_ai_config answers the cleaned status without the key", outcome == ("resolved", expected), outcome)
    status = session.value("get_ai_config")
    checks.check("get_ai_config shows the profile and never the key",
                 status == expected and key not in json.dumps(status), status)
    raw = home.database_bytes()
    checks.check("the AI key never reaches app.db or app.db-wal", raw and key.encode() not in raw,
                 f"key found: {key.encode() in raw}")

    before = len(stand_in.seen())
    outcome = session.invoke("ai_ask", {"question": "  墨西哥最近状态如何？ ", "matchId": 1})
    checks.check("ai_ask resolves with the stand-in's answer text", outcome == ("resolved", standin.AI_ANSWER), outcome)
    sent = stand_in.seen()[before:]
    request = sent[0] if len(sent) == 1 else None
    body = json.loads(request["body"]) if request else {}
    messages = body.get("messages", [])
    checks.check("the question travels as one chat request with the stored key",
                 request is not None and request["method"] == "POST" and request["path"] == standin.OPENAI_PATH
                 and request["headers"].get("authorization") == f"Bearer {key}"
                 and body.get("model") == "stand-in-model", [(r["method"], r["path"]) for r in sent])
    checks.check("the prompt carries the match data and the trimmed question",
                 [m.get("role") for m in messages] == ["system", "user"]
                 and "墨西哥最近状态如何？" in messages[-1]["content"]
                 and "【本场数据" in messages[-1]["content"] and "墨西哥" in messages[-1]["content"], messages)

    # The other protocol: the same key in the Anthropic header, the answer read from its blocks.
    outcome = session.invoke("save_ai_config", {"input": {"provider": "Claude", "baseUrl": stand_in.url,
                                                          "model": "stand-in-claude", "apiKey": key}})
    checks.check("a profile named Claude is saved as the anthropic provider",
                 outcome == ("resolved", {"configured": True, "provider": "anthropic", "baseUrl": stand_in.url,
                                          "model": "stand-in-claude"}), outcome)
    before = len(stand_in.seen())
    outcome = session.invoke("ai_ask", {"question": "韩国队打法有什么特点？"})
    checks.check("ai_ask over the anthropic protocol resolves with the stand-in's answer text",
                 outcome == ("resolved", standin.AI_ANSWER), outcome)
    sent = stand_in.seen()[before:]
    request = sent[0] if len(sent) == 1 else None
    body = json.loads(request["body"]) if request else {}
    checks.check("the anthropic request carries the key in x-api-key and the question alone",
                 request is not None and request["path"] == standin.ANTHROPIC_PATH
                 and request["headers"].get("x-api-key") == key and "authorization" not in request["headers"]
                 and request["headers"].get("anthropic-version") == "2023-06-01"
                 and body.get("model") == "stand-in-claude"
                 and [m.get("content") for m in body.get("messages", [])] == ["韩国队打法有什么特点？"],
                 [(r["path"], r["headers"].get("x-api-key"), r["body"][:300]) for r in sent])

    before = len(stand_in.seen())
    outcome = session.invoke("ai_ask", {"question": "这场怎么押？给我赔率", "matchId": 1})
    checks.check("a betting question is answered with the refusal text", outcome == ("resolved", REFUSAL), outcome)
    checks.check("a betting question sends nothing to the AI endpoint", stand_in.seen()[before:] == [],
                 [r["path"] for r in stand_in.seen()[before:]])
