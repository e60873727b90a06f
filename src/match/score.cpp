#include "match/score.h"

#include <cstdlib>

#include "base/app_error.h"
#include "base/endpoints.h"
#include "base/logger.h"
#include "net/http_client.h"
#include "store/config_store.h"
#include "match/kickoff.h"
#include "match/score_document.h"
#include "match/text_fold.h"
#include "store/state.h"

namespace terrace {

namespace {

std::optional<std::string> non_blank(std::string_view text)
{
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

constexpr const char* kTokenConfigKey = kFootballDataTokenKey;

std::string football_data_matches_url() { return endpoints::football_data_url() + "/v4/competitions/WC/matches"; }

} // namespace

std::optional<std::string> read_config_value(AppState& state, const std::string& key)
{
    return get_config_value(state, key);
}

std::optional<std::string> resolve_football_data_token(AppState& state, const ConfigValueReader& read_config)
{
    try {
        if (auto configured = read_config(state, kTokenConfigKey)) {
            if (auto token = non_blank(*configured))
                return token;
        }
    } catch (const std::exception&) {
        // An unreadable setting counts as a missing one; the environment may still hold a token.
    }
    const char* variable = std::getenv(kFootballDataTokenEnv);
    if (variable && is_valid_utf8(variable))
        return non_blank(variable);
    return std::nullopt;
}

std::size_t refresh_from_football_data(AppState& state, const std::optional<std::string>& token,
                                       std::chrono::milliseconds timeout)
{
    if (!token) {
        LOG_INFO(log::kTargetSchedule, "未配置 football-data token，跳过增量刷新（仅用 openfootball 离线赛程）");
        return 0;
    }
    // The token goes into a request header: a line break there would let it forge headers, so
    // such a token is refused here, before anything is sent, and never quoted.
    if (!is_safe_header_value(*token))
        throw AppError::custom("拉取 football-data 失败: token 含有控制字符或换行，已拒绝发送");

    HttpRequest request;
    request.url = football_data_matches_url();
    request.headers.push_back({"X-Auth-Token", *token});
    request.timeout = timeout;
    request.max_body_bytes = kFootballDataMaxBodyBytes;
    const HttpResponse response = http_send(request);
    if (!response.head_received())
        throw AppError::custom("拉取 football-data 失败: " + response.error);
    if (response.status < 200 || response.status > 299)
        throw AppError::custom("football-data 返回 " + http_status_text(response.status) + "（token 无效或限流？）");
    if (!response.error.empty())
        throw AppError::custom("解析 football-data JSON 失败: " + response.error);
    FdDoc document;
    try {
        document = parse_football_data(response.body);
    } catch (const AppError& error) {
        throw AppError::custom("解析 football-data JSON 失败: " + error.detail());
    }

    const std::vector<Match> stored = load_matches(state.db);
    const std::vector<Match> changes = compute_fd_changes(stored, document);
    if (!changes.empty())
        upsert_matches(state.db, changes);
    LOG_INFO(log::kTargetSchedule, "football-data 增量刷新：更新 " + std::to_string(changes.size()) + " 场比分/状态");
    return changes.size();
}

bool inside_match_window(const std::vector<Match>& matches, std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const KickoffInstant at = KickoffInstant::from(now);
    for (const auto& match : matches) {
        const auto kickoff = parse_kickoff(match.utc_kickoff);
        if (!kickoff)
            continue;
        // 135 minutes cover a match decided in 90; one that goes to extra time and penalties
        // runs to about 170, so a match the refresh has stored live keeps its window open up to
        // kLongestMatch. Once a refresh has stored it finished, the short window applies again
        // and no further requests are made for it.
        const auto open_for = match.status == MatchStatus::Live ? kLongestMatch : minutes(135);
        const KickoffInstant opens{kickoff->seconds - minutes(30), kickoff->nanos};
        const KickoffInstant closes{kickoff->seconds + open_for, kickoff->nanos};
        if (opens <= at && at <= closes)
            return true;
    }
    return false;
}

std::size_t refresh_scores(AppState& state, std::chrono::system_clock::time_point now,
                           std::chrono::milliseconds timeout)
{
    const auto token = resolve_football_data_token(state);
    const std::vector<Match> matches = load_matches(state.db);
    if (!inside_match_window(matches, now)) {
        TERRACE_LOG(log::Level::Debug, log::kTargetScore, "当前不在任何比赛窗口，跳过赛中刷新");
        return 0;
    }
    return refresh_from_football_data(state, token, timeout);
}

std::size_t backfill_scores(AppState& state, std::chrono::milliseconds timeout)
{
    return refresh_from_football_data(state, resolve_football_data_token(state), timeout);
}

} // namespace terrace
