// The AI assistant's own rules: the betting refusal, the stage wording, the recent results, the
// match data block and the prompt around it.

#include <gtest/gtest.h>

#include "ai/ai_assistant.h"
#include "predict/analysis.h"
#include "match/match.h"

namespace terrace {
namespace {

// Checks the texts that go to the AI model and the rule that turns a question away before that.
// The betting refusal and the stage labels run through tables of cases, while the recent results,
// the data block and the prompt are compared with literal output, so a change of wording, key
// order or number format fails here. finished() builds the scored matches that
// recent_results_lines() and build_match_context() read; a match that has to be skipped starts
// from the same helper and then has one property spoiled.
Match finished(std::int64_t id, std::string kickoff, std::string home, std::string away, std::int64_t home_goals,
               std::int64_t away_goals)
{
    Match match;
    match.id = id;
    match.utc_kickoff = std::move(kickoff);
    match.home = std::move(home);
    match.away = std::move(away);
    match.home_score = home_goals;
    match.away_score = away_goals;
    match.status = MatchStatus::Finished;
    return match;
}

TEST(AiAssistantTest, RefusesBettingQuestionsOnly)
{
    struct Case {
        const char* question;
        bool refused;
    };
    // The rows that must pass count as much as the refused ones: the long last question speaks of
    // 胜负概率 and still has to reach the model.
    const Case cases[] = {
        {"这场赔率多少", true},
        {"  下注  ", true},
        {"我该买谁？", true},
        {"买哪个队稳？", true},
        {"怎么押比较好", true},
        {"这场有没有让球", true},
        {"大小球怎么看", true},
        {"串关推荐", true},
        {"庄家会怎么开", true},
        {"竞彩和彩票", true},
        {"博彩公司看好谁", true},
        {"必胜的打法", true},
        // Plain substrings by design, even where the word means something harmless.
        {"世界杯外围赛表现如何", true},
        {"盘口", true},
        {"投注", true},
        {"押注", true},
        {"稳赢吗", true},
        {"怎么买球票", true},
        // Traditional characters, split words and other wording are left to the model.
        {"賠率多少", false},
        {"赔 率", false},
        {"下 注", false},
        {"两队近期状态如何？", false},
        {"数据上谁更占优，为什么？", false},
        {"两队进攻和防守谁更强？", false},
        {"解释一下这个胜负概率", false},
        {"这场比赛的看点在哪？", false},
        {"请基于以上本场数据（实力评分、胜负概率、近期战绩、数据对比），用 4-6 句话客观解读这场比赛：两队近期状态与特点、"
         "数据上的强弱对比，以及这场的看点。",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(is_betting_question(c.question), c.refused);
    }
}

TEST(AiAssistantTest, LabelsStagesForTheDataBlock)
{
    struct Case {
        const char* stage;
        const char* label;
    };
    // "Final" with a capital comes back unchanged, so the match is case-sensitive and an unknown
    // stage is shown as it stands; an empty stage stays empty.
    const Case cases[] = {
        {"group", "小组赛"},      {"round_of_32", "32 强淘汰赛"}, {"round_of_16", "16 强淘汰赛"},
        {"quarter", "四分之一决赛"}, {"semi", "半决赛"},           {"third_place", "季军赛"},
        {"final", "决赛"},        {"Final", "Final"},            {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(context_stage_label(c.stage), c.label);
    }
}

// The team is asked for as " arg ", so blanks and letter case have to be levelled before the
// comparison with ARG.
TEST(AiAssistantTest, RecentResultsAreTheNewestFiveWithOwnGoalsFirst)
{
    // Match 8 has no ARG side, and the limit of five leaves out the oldest ones, 1 and 2. Match 3
    // brings in a code without a Chinese name, which is printed as the code itself.
    std::vector<Match> matches = {
        finished(1, "2026-06-01T10:00:00Z", "ARG", "MEX", 1, 0),
        finished(2, "2026-06-02T10:00:00Z", "BRA", "arg", 2, 2),
        finished(3, "2026-06-03T10:00:00Z", "ARG", "XYZ", 0, 1),
        finished(4, "2026-06-04T10:00:00Z", "JPN", "ARG", 0, 2),
        finished(5, "2026-06-05T10:00:00Z", "ARG", "BRA", 3, 1),
        finished(6, "2026-06-06T10:00:00Z", "ARG", "JPN", 1, 1),
        finished(7, "2026-06-06T10:00:00Z", "MEX", "ARG", 4, 0),
        finished(8, "2026-06-07T10:00:00Z", "BRA", "MEX", 9, 9),
    };
    // This match and the next are newer than the rest and would head the list if they counted: one
    // is not finished, the other is finished but has no away score.
    Match live = finished(9, "2026-06-09T10:00:00Z", "ARG", "MEX", 1, 0);
    live.status = MatchStatus::Live;
    matches.push_back(live);
    Match unscored = finished(10, "2026-06-10T10:00:00Z", "ARG", "MEX", 1, 0);
    unscored.away_score.reset();
    matches.push_back(unscored);

    // Same kickoff text: list order kept (6 before 7). The away win is written with its own goals first.
    EXPECT_EQ(recent_results_lines(matches, " arg "),
              (std::vector<std::string>{"平 1-1 日本", "负 0-4 墨西哥", "胜 3-1 巴西", "胜 2-0 日本", "负 0-1 XYZ"}));
    EXPECT_EQ(recent_results_lines(matches, "KOR"), std::vector<std::string>{});
}

// Keys are sorted by their UTF-8 bytes, as a default nlohmann::json object keeps them: 主队 (E4 B8)
// comes before 口径说明 (E5 8F) and 客队 (E5 AE).
TEST(AiAssistantTest, TheDataBlockIsWrittenInByteOrderWithTheAnalysis)
{
    // Feeds 近期结果明细: seen from ARG the 0-2 reads 胜 2-0 墨西哥, and ZZZ has no match, hence its empty
    // array.
    const std::vector<Match> matches = {
        finished(1, "2026-06-01T10:00:00Z", "MEX", "ARG", 0, 2),
    };
    Match fixture;
    fixture.id = 2;
    fixture.stage = "final";
    fixture.group = "";
    fixture.beijing_kickoff = "2026-07-20 03:00";
    fixture.home = "ARG";
    fixture.away = "ZZZ";

    MatchAnalysis analysis;
    analysis.match_id = 2;
    analysis.home = "ARG";
    analysis.away = "ZZZ";
    analysis.home_elo = 2120;
    analysis.away_elo = 1500;
    // The order is home, draw, away: 主胜 91, 平局 6, 客胜 3.
    analysis.probabilities = {91, 6, 3};
    analysis.home_form = "胜";
    analysis.away_form = "";
    // JSON has no NaN, so the missing average must come out as null, while 2.0 keeps its decimal.
    analysis.comparisons = {{"场均进球", 2.0, 0.0}, {"场均失球", 1.5, std::nan("")}};
    // The expected block has no place for the note, so copying it in would fail the comparison.
    analysis.note = "not used";

    const std::string expected = R"({
  "主队": "阿根廷",
  "口径说明": "以上胜负概率由 Elo 评分模型(确定性、非 AI、非赔率)推导，仅供资讯参考；本软件无竞猜功能。",
  "客队": "ZZZ",
  "数据对比": [
    {
      "主队": 2.0,
      "客队": 0.0,
      "指标": "场均进球"
    },
    {
      "主队": 1.5,
      "客队": null,
      "指标": "场均失球"
    }
  ],
  "比赛": {
    "小组": "",
    "开球北京时间": "2026-07-20 03:00",
    "阶段": "决赛"
  },
  "胜负概率": {
    "主胜": 91,
    "客胜": 3,
    "平局": 6
  },
  "赛前实力评分Elo": {
    "主队": 2120,
    "客队": 1500
  },
  "近期战绩概览": {
    "主队": "胜",
    "客队": ""
  },
  "近期结果明细": {
    "主队": [
      "胜 2-0 墨西哥"
    ],
    "客队": []
  }
})";
    EXPECT_EQ(build_match_context(analysis, fixture, matches).dump(2), expected);
}

TEST(AiAssistantTest, ThePromptIsTheQuestionAloneOrWrappedAroundTheDataBlock)
{
    // Without data the trimmed question goes alone, with no instructions about figures.
    EXPECT_EQ(build_ai_prompt("  两队状态？\n", std::nullopt), "两队状态？");
    nlohmann::json context = nlohmann::json::object();
    context["主队"] = "阿根廷";
    // U+3000 is the full-width space; trimming ASCII blanks alone would leave it in the prompt.
    EXPECT_EQ(build_ai_prompt("\u3000两队状态？ ", context),
              "【本场数据（看台用统计模型算得，是你唯一可引用的事实来源）】\n"
              "{\n  \"主队\": \"阿根廷\"\n}"
              "\n\n【用户问题】\n两队状态？\n\n"
              "请只依据上面的数据作答：不要编造或改动任何数字；若某队已赛场次很少，需提示「样本少、参考价值有限」；"
              "仍不得给出任何投注/竞猜建议。");
}

} // namespace
} // namespace terrace
