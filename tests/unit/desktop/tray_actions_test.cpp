// The tray's texts over a real app.db, and the menu, icon and shortcut handlers with the window
// operations recorded and the emitted events read from the application handle.

#include <gtest/gtest.h>

#include "match_fixture.h"
#include "match/kickoff.h"
#include "desktop/tray_actions.h"
#include "utc_time.h"

namespace terrace {
namespace {

using testing::MatchDatabase;
using testing::kicked_off_minutes_ago;
using testing::MatchRow;

// Runs the tray's texts and handlers against a fresh MatchDatabase and compares the resulting
// texts, recorded window calls and emitted routes with fixed expectations. The text and live-match
// tests pass in a set time through utc(), while the icon and shortcut handlers take no clock, so
// their rows are placed relative to the present with kicked_off_minutes_ago(). RecordedControls
// and the app's event list both accumulate, so a test needs new ones for each case it compares
// separately. utc() dereferences the parsed value unchecked, so its text must be a valid kickoff.
std::chrono::system_clock::time_point utc(const char* text) { return parse_kickoff(text)->seconds; }


TEST(TrayTexts, FollowTheLiveOrNextMatch)
{
    const auto now = utc("2026-06-11T20:00:00Z");
    struct Case {
        const char* name;
        std::vector<MatchRow> rows;
        TrayTexts expected;
    };
    // Kickoffs show in Beijing time, so 01:00Z on 12 June becomes 09:00. In the two-live case the
    // 19:30 match has the lower id and is inserted first, so only sorting by kickoff picks the
    // 19:00 one. A live match also wins over the upcoming one, and QQQ, which gets no Chinese
    // name, appears as its code.
    const std::vector<Case> cases = {
        {"no match at all", {}, {"看台 Terrace", "（暂无进行中比赛）", false}},
        {"only finished matches",
         {MatchRow::at(1, "2026-06-11T10:00:00Z", "MEX", "RSA").scored(1, 0).with_status("FT")},
         {"看台 Terrace", "（暂无进行中比赛）", false}},
        {"next match only",
         {MatchRow::at(1, "2026-06-12T01:00:00Z", "BRA", "MEX"), MatchRow::at(2, "2026-06-12T04:00:00Z", "RSA", "BRA")},
         {"看台 Terrace · 下一场 巴西 vs 墨西哥 2026-06-12 09:00", "（暂无进行中比赛）", false}},
        {"two live: the earlier kickoff, unknown scores as 0",
         {MatchRow::at(5, "2026-06-11T19:30:00Z", "BRA", "RSA").scored(2, 2).with_status("LIVE"),
          MatchRow::at(6, "2026-06-11T19:00:00Z", "MEX", "QQQ").with_status("IN_PLAY"),
          MatchRow::at(7, "2026-06-12T01:00:00Z", "BRA", "MEX")},
         {"看台 Terrace · 进行中 墨西哥 0-0 QQQ", "🔴 正在直播  墨西哥 0-0 QQQ", true}},
        {"one score known",
         {MatchRow::at(5, "2026-06-11T19:30:00Z", "BRA", "RSA").scored(3, std::nullopt).with_status("HALFTIME")},
         {"看台 Terrace · 进行中 巴西 3-0 南非", "🔴 正在直播  巴西 3-0 南非", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database per case keeps one case's matches from becoming the live or next match of
        // another.
        MatchDatabase db;
        for (const auto& row : c.rows)
            db.add_match(row);
        const TrayTexts texts = tray_update_pass(db.app(), now);
        EXPECT_EQ(texts.tooltip, c.expected.tooltip);
        EXPECT_EQ(texts.live_label, c.expected.live_label);
        EXPECT_EQ(texts.live_enabled, c.expected.live_enabled);
    }
}

TEST(TrayTexts, AFailingOverviewGivesThePlainTexts)
{
    MatchDatabase db;
    // This match would be live at the time used below, so the plain texts can only come from the
    // failed read, not from an empty schedule.
    db.add_match(MatchRow::at(5, "2026-06-11T19:30:00Z", "BRA", "RSA").with_status("LIVE"));
    db.exec("DROP TABLE matches");
    const TrayTexts texts = tray_update_pass(db.app(), utc("2026-06-11T20:00:00Z"));
    EXPECT_EQ(texts.tooltip, "看台 Terrace");
    EXPECT_EQ(texts.live_label, "（暂无进行中比赛）");
    EXPECT_FALSE(texts.live_enabled);
}

// Records the desktop operations in the order they were asked for.
struct RecordedControls {
    std::vector<std::string> calls;
    // The returned callbacks hold this object's address, so it must outlive them and stay in place
    // while a handler runs.
    DesktopControls controls()
    {
        return {[this] { calls.push_back("show"); }, [this](int code) { calls.push_back("exit " + std::to_string(code)); }};
    }
};

// Returns the payloads of the whole event history in emission order, and marks the test failed if
// an event has another name. A payload that is not a string makes get() throw.
std::vector<std::string> routes(testing::FakeApp& app)
{
    std::vector<std::string> out;
    for (const auto& [event, payload] : app.events()) {
        EXPECT_EQ(event, "tray-navigate");
        out.push_back(payload.get<std::string>());
    }
    return out;
}

TEST(TrayMenu, EachItemLeadsToItsActionAndRoute)
{
    struct Case {
        const char* id;
        std::vector<std::string> calls;
        std::vector<std::string> routes;
    };
    // Ids match exactly: a capital letter, a trailing blank or an empty id does nothing at all.
    // The live item leads to /scores even though the database here holds no match, and quit exits
    // with code 0 without showing the window first.
    const Case cases[] = {
        {"show", {"show"}, {}},
        {"live", {"show"}, {"/scores"}},
        {"scores", {"show"}, {"/scores"}},
        {"overview", {"show"}, {"/overview"}},
        {"quit", {"exit 0"}, {}},
        {"Scores", {}, {}},
        {"show ", {}, {}},
        {"", {}, {}},
        {"schedule", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MatchDatabase db;
        RecordedControls recorded;
        on_tray_menu_event(db.app(), recorded.controls(), c.id);
        EXPECT_EQ(recorded.calls, c.calls);
        EXPECT_EQ(routes(db.app()), c.routes);
    }
}

TEST(TrayIcon, OnlyALeftReleaseShowsTheWindowAndItSendsScoresOnlyWhenLive)
{
    struct Case {
        IconEventKind kind;
        PointerButton button;
        bool live;
        std::vector<std::string> calls;
        std::vector<std::string> routes;
    };
    // Apart from the first row, the cases have a live match, so an ignored event is ignored
    // because of its kind or button and not for want of a match.
    const Case cases[] = {
        {IconEventKind::Release, PointerButton::Left, false, {"show"}, {}},
        {IconEventKind::Release, PointerButton::Left, true, {"show"}, {"/scores"}},
        {IconEventKind::Press, PointerButton::Left, true, {}, {}},
        {IconEventKind::Release, PointerButton::Right, true, {}, {}},
        {IconEventKind::Release, PointerButton::Middle, true, {}, {}},
        {IconEventKind::DoubleClick, PointerButton::Left, true, {}, {}},
        {IconEventKind::Enter, PointerButton::Left, true, {}, {}},
        {IconEventKind::Leave, PointerButton::Left, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(static_cast<int>(c.button)) +
                     (c.live ? " live" : ""));
        MatchDatabase db;
        // Both variants kicked off an hour ago and differ only in status, so the route depends on
        // PAUSED counting as live and FT not.
        db.add_match(MatchRow::at(1, kicked_off_minutes_ago(60), "MEX", "RSA").with_status(c.live ? "PAUSED" : "FT"));
        RecordedControls recorded;
        on_tray_icon_event(db.app(), recorded.controls(), c.kind, c.button);
        EXPECT_EQ(recorded.calls, c.calls);
        EXPECT_EQ(routes(db.app()), c.routes);
    }
}

TEST(GlobalShortcutHandler, SendsScoresWhenLiveElseScheduleAndIgnoresRelease)
{
    // One database and one recorder serve all four calls, so the final lists show the handler's
    // answers in sequence as the stored match changes.
    MatchDatabase db;
    RecordedControls recorded;
    // False is the key's release. It must leave no trace, or the totals at the end would hold a
    // fourth entry.
    on_global_shortcut(db.app(), recorded.controls(), false);
    EXPECT_TRUE(recorded.calls.empty());
    on_global_shortcut(db.app(), recorded.controls(), true);
    // The lower-case status still counts as live, and 150 minutes is within the 200 after which a
    // live row is taken as stale.
    db.add_match(MatchRow::at(1, kicked_off_minutes_ago(150), "MEX", "RSA").with_status("live"));
    on_global_shortcut(db.app(), recorded.controls(), true);
    // Stored live but kicked off long before: stale, so the schedule again.
    db.exec("UPDATE matches SET utc_kickoff = '" + kicked_off_minutes_ago(201) + "'");
    on_global_shortcut(db.app(), recorded.controls(), true);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"show", "show", "show"}));
    EXPECT_EQ(routes(db.app()), (std::vector<std::string>{"/schedule", "/scores", "/schedule"}));
}

TEST(HasLiveMatch, AFailingLoadCountsAsNothingLive)
{
    MatchDatabase db;
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").with_status("LIVE"));
    // Shows that the row counts as live while it is readable, so the later false comes from the
    // failing load alone.
    EXPECT_TRUE(has_live_match(db.app().state(), utc("2026-06-11T20:00:00Z")));
    // The single byte ff is not valid UTF-8, and the cast stores it as text unchanged.
    db.exec("UPDATE matches SET home = CAST(x'ff' AS TEXT)");   // a row the loader refuses
    EXPECT_FALSE(has_live_match(db.app().state(), utc("2026-06-11T20:00:00Z")));
}

TEST(HasLiveMatch, FollowsTheOverviewsRuleForStaleLiveRows)
{
    struct Case {
        const char* now;
        bool live;
    };
    // Kickoff is 19:00, so the 200-minute limit falls at 22:20:00 and is inclusive: one second
    // later the same stored row no longer counts.
    const Case cases[] = {
        {"2026-06-11T18:00:00Z", true},   // a kickoff still ahead, stored live: nothing says it is stale
        {"2026-06-11T21:30:00Z", true},   // +150: extra time or penalties
        {"2026-06-11T22:20:00Z", true},   // +200 exactly
        {"2026-06-11T22:20:01Z", false},
    };
    MatchDatabase db;
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").with_status("LIVE"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(has_live_match(db.app().state(), utc(c.now)), c.live);
        // The menu item must be enabled at the same instants at which has_live_match() says yes,
        // otherwise the tray and the shortcut would disagree about the same row.
        EXPECT_EQ(tray_update_pass(db.app(), utc(c.now)).live_enabled, c.live);
    }
}

TEST(DbusmenuLabel, DoublesUnderscoresSoHostsShowThemAndTakeNoAccessKey)
{
    struct Case {
        const char* text;
        const char* label;
    };
    // Each underscore is doubled by itself wherever it stands, so the three in _x__ become six,
    // while other text passes through unchanged.
    const Case cases[] = {
        {"退出", "退出"},
        {"🔴 正在直播  A_B 1-0 C", "🔴 正在直播  A__B 1-0 C"},
        {"_x__", "__x____"},
        {"", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(dbusmenu_label(row.text), row.label);
    }
}

} // namespace
} // namespace terrace
