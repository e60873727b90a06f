#pragma once
// The AI assistant: a user's question, refused at once when it asks about betting, otherwise sent
// to the configured model, with a data block built from the system's own match analysis put ahead
// of it when the question is about one match. ai_ask waits on the network: call it from a worker,
// never the main thread. Everything else here is a pure function.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_client.h"

namespace terrace {

struct AppState;
struct Match;
struct MatchAnalysis;

inline constexpr std::uint32_t kAiAskMaxTokens = 1024;
inline constexpr const char* kAiRefusalText =
    "抱歉，本助手只提供赛事资讯解读，不能也不会提供任何投注、竞猜、赔率或博彩相关建议。"
    "你可以问我球队近期状态、数据对比、战术特点等资讯类问题。";
inline constexpr const char* kAiContextNote =
    "以上胜负概率由 Elo 评分模型(确定性、非 AI、非赔率)推导，仅供资讯参考；本软件无竞猜功能。";

// Whether the (trimmed) question contains one of the betting words, character for character.
bool is_betting_question(std::string_view question);

// The stage wording of the data block; an unknown stage key is shown as itself.
std::string context_stage_label(std::string_view stage);

// The newest results (at most five) of a team, as "胜 2-1 墨西哥": own goals first, the
// opponent's Chinese name or its code as stored.
std::vector<std::string> recent_results_lines(const std::vector<Match>& matches, std::string_view code);

// The data block of one match: members in byte order of their names.
nlohmann::json build_match_context(const MatchAnalysis& analysis, const Match& match,
                                   const std::vector<Match>& matches);

// The trimmed question alone, or the data block, the question and the closing instruction.
std::string build_ai_prompt(std::string_view question, const std::optional<nlohmann::json>& context);

// The command's answer: the refusal text or the model's answer. Throws AppError.
std::string ai_ask(AppState& state, std::string_view question, std::optional<std::int64_t> match_id,
                   std::chrono::milliseconds timeout = kAiHttpTimeout);

} // namespace terrace
