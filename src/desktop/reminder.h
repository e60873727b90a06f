#pragma once
// Kickoff reminders: a background task that, once a minute, posts one desktop notification for
// each scheduled match about to kick off. The notified set belongs to the task alone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "match/kickoff.h"
#include "match/match.h"

namespace terrace {

class AppHandle;
class Notifier;

inline constexpr const char* kReminderTitle = "⚽ 开赛提醒";
inline constexpr std::int64_t kDefaultLeadMinutes = 15;

struct ReminderSettings {
    bool enabled = true;
    std::int64_t lead_minutes = kDefaultLeadMinutes;
};

// Reads one configuration value: nothing when the key is absent. A throw counts as absent.
using SettingReader = std::function<std::optional<std::string>(const std::string& key)>;

// Off only for the exact text "false"; absent or anything else is on.
bool parse_reminder_enabled(const std::optional<std::string>& value);

// An optional sign, then decimal digits only, fitting a signed 64-bit integer, between 1 and 120;
// anything else (blanks included) gives 15.
std::int64_t parse_lead_minutes(const std::optional<std::string>& value);

// Reads reminder_enabled, then reminder_lead_minutes (both, always).
ReminderSettings read_reminder_settings(const SettingReader& read);

// The due matches in list order: scheduled, not yet notified, with a kickoff that parses and
// lies in (now, now + lead] — kickoff minus lead at or before now, now strictly before kickoff.
std::vector<Match> next_due_reminder(const std::vector<Match>& matches,
                                     const std::unordered_set<std::int64_t>& notified,
                                     std::chrono::minutes lead, std::chrono::system_clock::time_point now);

// "{home} vs {away} 将于北京时间 {beijing kickoff} 开赛" with the teams' display names.
std::string reminder_body(const Match& match);

// One reminder task: its notified set and what it reads from. Used by one thread at a time.
class ReminderTask {
public:
    ReminderTask(AppHandle& app, Notifier& notifier, SettingReader read_setting, Clock clock);

    // One pass: settings, matches, notifications. A failed match load is logged and ends the pass;
    // throws only when the state is not registered, which the loop survives.
    void run_pass();

    const std::unordered_set<std::int64_t>& notified() const { return m_notified; }

private:
    AppHandle& m_app;
    Notifier& m_notifier;
    SettingReader m_read_setting;
    Clock m_clock;
    std::unordered_set<std::int64_t> m_notified;
};

// Starts the 60-second reminder loop on the worker pool (first pass at once) and returns. The
// settings come from the configuration store, the notifications go to the session bus.
// `on_click` runs on the main thread when the user clicks one of the reminders (on servers that
// support actions); it receives the notification's id.
void start_reminder_service(AppHandle& app, std::function<void(std::uint32_t id)> on_click = {});

} // namespace terrace
