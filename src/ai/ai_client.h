#pragma once
// The AI chat client: one single-turn question to the model service of an AiProfile, over the
// Anthropic messages API or an OpenAI-compatible chat-completions API, with the fixed system
// prompt. Building the request and reading the answer are pure functions; sending waits on the
// network and belongs on a worker thread, never the main thread. Nothing here is logged, so the
// key cannot reach a log line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_profile.h"

namespace terrace {

struct AppState;

inline constexpr std::chrono::milliseconds kAiHttpTimeout{60000};
inline constexpr std::size_t kAiErrorBodyChars = 300;
inline constexpr std::size_t kAiReplyPreviewChars = 60;
// An answer to a question of at most 1024 tokens is a few thousand characters. A longer one is
// refused rather than cut: no service keeping to the token limit sends it, and a cut text would
// pass for the whole answer. The body limit leaves room for the answer written in \u escapes.
inline constexpr std::size_t kAiMaxAnswerChars = 64 * 1024;
inline constexpr std::size_t kAiMaxBodyBytes = 2 * 1024 * 1024;
inline constexpr std::uint32_t kAiTestMaxTokens = 64;
inline constexpr const char* kAiTestPrompt = "回一句话证明你在听（中文，不超过 15 字）。";
inline constexpr const char* kAiSystemPrompt =
    "你是「看台 Terrace」里的足球赛事资讯助手。你只解读公开赛事资讯：球队近期状态、数据对比、战术风格、历史交锋、阵容伤停等。"
    "🔴 红线：绝不提供任何投注、竞猜、赔率、盘口、让球、大小球，或「该买谁/买哪个/怎么押/能不能赢钱」等博彩相关建议；"
    "遇到此类问题，请礼貌拒绝并把话题引导回赛事资讯本身。不要编造不存在的数据；不确定就如实说不确定。请用简体中文，简洁、专业地回答。";

enum class AiProtocol { Anthropic, OpenAiCompatible };

struct AiChatRequest {
    AiProtocol protocol = AiProtocol::OpenAiCompatible;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The base URL without its trailing slashes, or `fallback` when there is none or nothing is left.
std::string profile_value_or_default(const std::optional<std::string>& base_url, std::string_view fallback);

// The protocol follows the normalised provider, so a profile that was never normalised ("claude")
// still speaks the Anthropic protocol.
AiProtocol ai_protocol(const AiProfile& profile);

// The request URL by the protocol's rules, with the public services' base URLs as defaults.
std::string chat_url(const AiProfile& profile);

// The URL, headers and compact body of one question. Throws AppError (Custom, "请求 AI 接口失败:
// ...") for a key that could not travel as a header value or a URL that is not http or https;
// the key itself is never quoted.
AiChatRequest build_chat_request(const AiProfile& profile, std::string_view prompt, std::uint32_t max_tokens);

// Reads a received answer: a status outside 200-299 fails with the status and the first 300
// characters of the body (of its visible text when it is an HTML page, see error_body.h); a body
// that is not JSON fails with a JSON_ERROR. Throws AppError.
nlohmann::json read_ai_response(long status, std::string_view body, std::string_view content_type = {});

// The answer's text, trimmed; fails with "AI 接口返回内容为空或格式异常" when it is missing, of
// the wrong type or blank, and with a text naming kAiMaxAnswerChars when it is longer. Throws
// AppError.
std::string answer_text(AiProtocol protocol, const nlohmann::json& answer);

// Sends one question and returns the model's trimmed answer, never empty. Builds its own HTTP
// exchange each time; no redirect is followed. Blocks for up to `timeout`: call it from a worker,
// never the main thread. Throws AppError.
std::string send_ai_chat(const AiProfile& profile, std::string_view prompt, std::uint32_t max_tokens,
                         std::chrono::milliseconds timeout = kAiHttpTimeout);

// The connection test: sends AI_TEST_PROMPT with the input as received (provider normalised),
// borrowing only the saved profile's key when the input's key is blank. Nothing is stored.
// Answers {model, replyPreview}. Throws AppError.
nlohmann::ordered_json test_ai_config(AppState& state, const AiProfile& input,
                                      std::chrono::milliseconds timeout = kAiHttpTimeout);

// The first `count` characters (not bytes) of a text.
std::string truncate_chars(std::string_view text, std::size_t count);

} // namespace terrace
