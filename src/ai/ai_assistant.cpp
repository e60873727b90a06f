/*
 * Turns a user's question into one call to the configured model, or into a fixed refusal when a
 * betting word is found. ai_ask drives the rest in a fixed order: trim, keyword test, profile,
 * optional match context, prompt, send. The context is JSON whose Chinese member names become part
 * of the prompt text, so renaming a member changes what the model reads. The helpers work on their
 * arguments and keep nothing between calls; ai_ask is the one that reads the database, through the
 * AppState it is given.
 */
#include "ai/ai_assistant.h"

#include <algorithm>

#include "base/app_error.h"
#include "predict/analysis.h"
#include "store/state.h"
#include "match/match.h"
#include "match/teams.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

// Tested in this order; the first one found ends the test.
constexpr const char* kBettingKeywords[] = {
    "下注", "投注", "押注", "盘口", "赔率", "买谁", "买哪", "怎么押", "怎么买", "稳赢",
    "必胜", "串关", "让球", "大小球", "外围", "庄家", "博彩", "彩票", "竞彩",
};

constexpr const char* kPromptHeader = "【本场数据（看台用统计模型算得，是你唯一可引用的事实来源）】\n";
constexpr const char* kPromptQuestion = "\n\n【用户问题】\n";
constexpr const char* kPromptClosing =
    "\n\n请只依据上面的数据作答：不要编造或改动任何数字；若某队已赛场次很少，需提示「样本少、参考价值有限」；"
    "仍不得给出任何投注/竞猜建议。";

// Takes both sides as JSON values, so numbers, strings and lists of lines all convert at the call
// and share the same two member names.
nlohmann::json side_pair(nlohmann::json home, nlohmann::json away)
{
    nlohmann::json pair = nlohmann::json::object();
    pair["主队"] = std::move(home);
    pair["客队"] = std::move(away);
    return pair;
}

} // namespace

// A hit anywhere in the text counts, even inside a longer phrase: "这场盘口怎么看" contains "盘口" and
// gives true.
bool is_betting_question(std::string_view question)
{
    // UTF-8 sequences only match on character boundaries, so a byte search is a character search.
    return std::any_of(std::begin(kBettingKeywords), std::end(kBettingKeywords),
                       [&](const char* keyword) { return question.find(keyword) != std::string_view::npos; });
}

std::string context_stage_label(std::string_view stage)
{
    if (stage == "group")
        return "小组赛";
    if (stage == "round_of_32")
        return "32 强淘汰赛";
    if (stage == "round_of_16")
        return "16 强淘汰赛";
    if (stage == "quarter")
        return "四分之一决赛";
    if (stage == "semi")
        return "半决赛";
    if (stage == "third_place")
        return "季军赛";
    if (stage == "final")
        return "决赛";
    // Keys are compared exactly, so "Group" is not "group" and comes back unchanged.
    return std::string(stage);
}

std::vector<std::string> recent_results_lines(const std::vector<Match>& matches, std::string_view code)
{
    const std::string key = ascii_upper(trim_white_space(code));
    // Pointers into the caller's list avoid copying matches; they stay valid because the list is
    // not changed during the call.
    std::vector<const Match*> taken;
    for (const Match& match : matches) {
        // The scores are dereferenced further down without a check, so this test must pass only
        // matches that have both of them.
        if (next_finished_of_team(match, key))
            taken.push_back(&match);
    }
    // Newest first, before the cut to five, or older results could push out recent ones. Matches
    // with equal kickoffs keep their order in the input.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Match* a, const Match* b) { return a->utc_kickoff > b->utc_kickoff; });
    if (taken.size() > 5)
        taken.resize(5);

    std::vector<std::string> lines;
    for (const Match* match : taken) {
        // A team that is not the home side is taken to be the away side. For an away team in a
        // match that ended 1-2, own is 2 and other is 1, so the line starts "胜 2-1" and names the
        // home team.
        const bool at_home = equals_ascii_ci(match->home, key);
        const std::int64_t own = at_home ? *match->home_score : *match->away_score;
        const std::int64_t other = at_home ? *match->away_score : *match->home_score;
        const std::string& opponent = at_home ? match->away : match->home;
        const char* word = own > other ? "胜" : own == other ? "平" : "负";
        lines.push_back(std::string(word) + " " + std::to_string(own) + "-" + std::to_string(other) + " " +
                        lookup_team_zh(opponent).value_or(opponent));
    }
    return lines;
}

nlohmann::json build_match_context(const MatchAnalysis& analysis, const Match& match,
                                   const std::vector<Match>& matches)
{
    // nlohmann::json keeps members sorted by their UTF-8 bytes, the order the data block promises
    // whatever order they are set in here.
    nlohmann::json comparisons = nlohmann::json::array();
    for (const AnalysisCompare& row : analysis.comparisons) {
        nlohmann::json item = side_pair(row.home, row.away);
        item["指标"] = row.label;
        comparisons.push_back(std::move(item));
    }
    nlohmann::json fixture = nlohmann::json::object();
    fixture["小组"] = match.group;
    fixture["开球北京时间"] = match.beijing_kickoff;
    fixture["阶段"] = context_stage_label(match.stage);
    nlohmann::json probabilities = nlohmann::json::object();
    probabilities["主胜"] = analysis.probabilities.home_win;
    probabilities["客胜"] = analysis.probabilities.away_win;
    probabilities["平局"] = analysis.probabilities.draw;

    nlohmann::json context = nlohmann::json::object();
    context["主队"] = team_display_name(analysis.home);
    context["口径说明"] = kAiContextNote;
    context["客队"] = team_display_name(analysis.away);
    context["数据对比"] = std::move(comparisons);
    context["比赛"] = std::move(fixture);
    context["胜负概率"] = std::move(probabilities);
    context["赛前实力评分Elo"] = side_pair(analysis.home_elo, analysis.away_elo);
    context["近期战绩概览"] = side_pair(analysis.home_form, analysis.away_form);
    // The whole match list is searched here, not just this fixture. A team with no finished match
    // gets an empty array.
    context["近期结果明细"] = side_pair(recent_results_lines(matches, analysis.home),
                                        recent_results_lines(matches, analysis.away));
    return context;
}

std::string build_ai_prompt(std::string_view question, const std::optional<nlohmann::json>& context)
{
    const std::string trimmed(trim_white_space(question));
    // Without a data block the header and the closing instruction are left out too, since both
    // refer to the data.
    if (!context)
        return trimmed;
    // Invalid UTF-8 in a name is replaced rather than making dump throw, and Chinese text is
    // written as itself, not as escapes.
    return kPromptHeader + context->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + kPromptQuestion +
           trimmed + kPromptClosing;
}

std::string ai_ask(AppState& state, std::string_view question, std::optional<std::int64_t> match_id,
                   std::chrono::milliseconds timeout)
{
    const std::string trimmed(trim_white_space(question));
    if (trimmed.empty())
        throw AppError::invalid_input("问题不能为空");
    // Only the user's own words are filtered: the data block and the system prompt name betting
    // words themselves, in order to forbid them.
    if (is_betting_question(trimmed))
        return kAiRefusalText;
    // Loaded after the betting test, so a refusal needs no configured profile, and before the
    // analysis, so a missing profile fails without that work.
    const AiProfile profile = require_ai_profile(load_ai_profile(state), AppError::ai_not_configured());

    std::optional<nlohmann::json> context;
    if (match_id) {
        // Without the analysis the question still goes out, alone; the user asked the model, not
        // the statistics, so a missing match is not worth an error.
        try {
            const MatchAnalysis analysis = build_match_analysis(state.db, *match_id);
            const std::vector<Match> matches = load_matches(state.db);
            const auto found = std::find_if(matches.begin(), matches.end(),
                                            [&](const Match& match) { return match.id == *match_id; });
            // An id that is not in the list leaves the context empty, and the question is sent
            // alone.
            if (found != matches.end())
                context = build_match_context(analysis, *found, matches);
        } catch (const std::exception&) {
            context.reset();
        }
    }
    return send_ai_chat(profile, build_ai_prompt(trimmed, context), kAiAskMaxTokens, timeout);
}

} // namespace terrace
