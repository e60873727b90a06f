/*
 * Each pass reads the settings, loads the matches from the database, selects those whose kickoff
 * lies inside the lead window, posts a notification for each and remembers its id. Settings and
 * matches are read afresh, so a change takes effect on the next pass. The id set is the only state
 * carried between passes and lives in memory, so a restart inside the window reminds again.
 */
#include "desktop/reminder.h"

#include <limits>
#include <memory>

#include "base/app_error.h"
#include "base/app_handle.h"
#include "base/logger.h"
#include "store/config_store.h"
#include "desktop/interval_loop.h"
#include "desktop/notifications.h"
#include "match/teams.h"
#include "store/state.h"

namespace terrace {

namespace {

constexpr std::int64_t kMinLeadMinutes = 1;
constexpr std::int64_t kMaxLeadMinutes = 120;
constexpr auto kReminderPeriod = std::chrono::seconds(60);

// A strict signed decimal: optional '+' or '-', then at least one digit, nothing else.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulated as a negative number so that the minimum of the type fits too.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tested before multiplying, because signed overflow is undefined. Division truncates
        // toward zero: for digit 8 the bound is -922337203685477580, so that value can still take
        // an 8 and land exactly on the minimum; for digit 9 the bound is -922337203685477579 and
        // the same value is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// Each key gets its own catch, so a failed read of one falls back to its default without affecting
// the other.
std::optional<std::string> read_or_absent(const SettingReader& read, const std::string& key)
{
    try {
        return read(key);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool parse_reminder_enabled(const std::optional<std::string>& value) { return !(value && *value == "false"); }

std::int64_t parse_lead_minutes(const std::optional<std::string>& value)
{
    if (!value)
        return kDefaultLeadMinutes;
    const auto minutes = parse_signed_decimal(*value);
    if (!minutes || *minutes < kMinLeadMinutes || *minutes > kMaxLeadMinutes)
        return kDefaultLeadMinutes;
    return *minutes;
}

ReminderSettings read_reminder_settings(const SettingReader& read)
{
    ReminderSettings settings;
    settings.enabled = parse_reminder_enabled(read_or_absent(read, "reminder_enabled"));
    settings.lead_minutes = parse_lead_minutes(read_or_absent(read, "reminder_lead_minutes"));
    return settings;
}

std::vector<Match> next_due_reminder(const std::vector<Match>& matches,
                                     const std::unordered_set<std::int64_t>& notified, std::chrono::minutes lead,
                                     std::chrono::system_clock::time_point now)
{
    const KickoffInstant at = KickoffInstant::from(now);
    // With a 15-minute lead and a 19:00 kickoff, a pass at 18:44:30 ends its window at 18:59:30
    // and skips the match; the pass at 18:45:30 takes it.
    const KickoffInstant window_end = KickoffInstant::from(now + lead);
    std::vector<Match> due;
    for (const Match& match : matches) {
        if (match.status != MatchStatus::Scheduled || notified.count(match.id) != 0)
            continue;
        const auto kickoff = parse_kickoff(match.utc_kickoff);
        if (!kickoff)
            continue;
        // kickoff - lead <= now < kickoff, compared on the instant with its fraction.
        if (*kickoff <= window_end && at < *kickoff)
            due.push_back(match);
    }
    return due;
}

std::string reminder_body(const Match& match)
{
    return team_display_name(match.home) + " vs " + team_display_name(match.away) + " 将于北京时间 " +
           match.beijing_kickoff + " 开赛";
}

ReminderTask::ReminderTask(AppHandle& app, Notifier& notifier, SettingReader read_setting, Clock clock)
    : m_app(app), m_notifier(notifier), m_read_setting(std::move(read_setting)), m_clock(std::move(clock))
{
}

void ReminderTask::run_pass()
{
    AppState& state = m_app.state();
    const ReminderSettings settings = read_reminder_settings(m_read_setting);
    if (!settings.enabled)
        return;
    std::vector<Match> matches;
    try {
        // Other exception types leave the pass and are swallowed by the loop's tick, so later
        // passes still run.
        matches = load_matches(state.db);
    } catch (const AppError& error) {
        LOG_WARN(log::kTargetReminder, "提醒任务读取赛程失败: " + error.message());
        return;
    }
    const auto now = m_clock();
    const auto lead = std::chrono::minutes(settings.lead_minutes);
    for (const Match& match : next_due_reminder(matches, m_notified, lead, now)) {
        m_notifier.notify(kReminderTitle, reminder_body(match));
        // Recorded after notify returns, so a throw there leaves the match due for the next pass.
        // The key is the id alone: a match whose kickoff is moved later gets no second reminder.
        m_notified.insert(match.id);
        LOG_INFO(log::kTargetReminder, "已发送开赛提醒: 比赛 " + std::to_string(match.id));
    }
}

void start_reminder_service(AppHandle& app, std::function<void(std::uint32_t id)> on_click)
{
    auto notifier = std::make_shared<DesktopNotifier>(std::move(on_click));
    SettingReader read = [&app](const std::string& key) { return get_config_value(app.state(), key); };
    // The task holds the notifier by reference, so the loop's callback captures both pointers to
    // keep them alive together. The application is also held by reference and must outlive the
    // loop.
    auto task = std::make_shared<ReminderTask>(app, *notifier, std::move(read), system_clock_now);
    start_interval_loop(app.worker_pool(), kReminderPeriod, [task, notifier] { task->run_pass(); });
}

} // namespace terrace
