// Kickoff reminders: the settings, the due window and the pass over a real app.db, with the clock
// set by the test and the notifications recorded; plus one pass whose notification crosses a real
// session bus to a stand-in notification daemon.

#include <fstream>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "store/schema.h"
#include "fake_app.h"
#include "fake_desktop_bus.h"
#include "base/logger.h"
#include "match_fixture.h"
#include "store/config_store.h"
#include "match/kickoff.h"
#include "desktop/notifications.h"
#include "desktop/reminder.h"

namespace terrace {
namespace {

using testing::FakeApp;
using testing::MatchRow;
using namespace std::chrono_literals;

// The parse result is dereferenced without a check, so pass only text that parse_kickoff accepts.
std::chrono::system_clock::time_point utc(const char* text) { return parse_kickoff(text)->seconds; }

// Keeps each notification as a title and body pair instead of showing it. The mutex guards the
// list, so notify() and the readers may be called from different threads.
class RecordingNotifier : public Notifier {
public:
    void notify(const std::string& title, const std::string& body) override
    {
        std::lock_guard lock(m_mutex);
        m_sent.emplace_back(title, body);
    }
    // Returns a copy made under the lock, so the caller can walk through it while more
    // notifications arrive.
    std::vector<std::pair<std::string, std::string>> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // Takes no lock of its own: sent() does that, and std::mutex must not be locked twice by the
    // same thread.
    std::vector<std::string> bodies()
    {
        std::vector<std::string> out;
        for (const auto& [title, body] : sent())
            out.push_back(body);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_sent;
};

// A migrated app.db in a temporary directory behind a FakeApp, read through the real
// configuration store.
class ReminderTest : public ::testing::Test {
protected:
    // The member order matters. The directory must exist before the database is opened in it, and
    // the task comes last because it is built from the app and the notifier. Destruction runs the
    // other way, so the directory is removed after its users are gone. The settings and the clock
    // are passed as functions, which lets a test change either between two passes.
    ReminderTest()
        : m_app(std::make_unique<AppState>(open_app_database(m_dir.path() / "app.db")), m_dir.path()),
          m_task(m_app, m_notifier, [this](const std::string& key) { return get_config_value(m_app.state(), key); },
                 [this] { return m_now; })
    {
    }

    void add(const MatchRow& row)
    {
        m_app.state().db.with([&](Connection& connection) { testing::insert_match(connection, row); });
    }
    void set(const std::string& key, const std::string& value) { set_config_value(m_app.state(), key, value); }

    testing::TempDir m_dir;
    FakeApp m_app;
    RecordingNotifier m_notifier;
    // This is 02:45 on 12 June in Beijing. With the default lead of 15 minutes, kickoffs up to and
    // including 19:00:00Z are due.
    std::chrono::system_clock::time_point m_now = utc("2026-06-11T18:45:00Z");
    ReminderTask m_task;
};

TEST(ReminderSettings, LeadMinutesAcceptOnlyAStrictIntegerFromOneTo120)
{
    struct Case {
        std::optional<std::string> text;
        std::int64_t minutes;
    };
    // A value out of range is replaced by the default and not clamped: 121 gives 15, not 120. A
    // leading plus sign and leading zeros are accepted (+30 is 30, 060 is 60), but spaces,
    // exponents, hexadecimal and full-width digits are not. The longest rows reach and pass the
    // limits of 64 bits, where an overflow must also end in the default.
    const Case cases[] = {
        {"0", 15},     {"121", 15}, {"-5", 15},   {" 30", 15}, {"abc", 15}, {"1", 1},     {"120", 120},
        {"+30", 30},   {"30 ", 15}, {"", 15},     {"+", 15},   {"-", 15},   {"-0", 15},   {"+-3", 15},
        {"1e1", 15},   {"0x10", 15}, {"９", 15},   {"060", 60}, {std::nullopt, 15},
        {"9223372036854775807", 15}, {"9223372036854775808", 15}, {"-9223372036854775808", 15},
        {"99999999999999999999999", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        EXPECT_EQ(parse_lead_minutes(c.text), c.minutes);
    }
}

TEST(ReminderSettings, OnlyTheExactWordFalseTurnsRemindersOff)
{
    struct Case {
        std::optional<std::string> text;
        bool enabled;
    };
    // Anything but the exact lower-case word leaves reminders on, including an absent value, an
    // empty one and 0.
    const Case cases[] = {{"false", false}, {"False", true}, {"FALSE", true}, {"false ", true},
                          {" false", true}, {"0", true},     {"", true},      {"true", true},
                          {std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        EXPECT_EQ(parse_reminder_enabled(c.text), c.enabled);
    }
}

TEST(ReminderSettings, AFailingReadCountsAsAbsentAndBothKeysAreRead)
{
    std::vector<std::string> asked;
    // Throws for every key. The list of keys asked for shows that a failure on the first does not
    // keep the second from being read.
    const auto settings = read_reminder_settings([&](const std::string& key) -> std::optional<std::string> {
        asked.push_back(key);
        throw AppError::database("disk I/O error");
    });
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.lead_minutes, 15);
    EXPECT_EQ(asked, (std::vector<std::string>{"reminder_enabled", "reminder_lead_minutes"}));
}

TEST(ReminderWindow, DueFromExactlyTheLeadAheadUntilJustBeforeKickoff)
{
    const auto now = utc("2026-06-11T18:45:00Z");
    struct Case {
        const char* kickoff;
        bool due;
    };
    // Due means now < kickoff <= now + 15 minutes, compared more finely than whole seconds:
    // 18:45:00.5 is still ahead, and 19:00:00.001 is already too far. The row with an offset is
    // 18:50Z. Text that does not parse is simply not due.
    const Case cases[] = {
        {"2026-06-11T19:00:00Z", true},         // exactly the lead ahead
        {"2026-06-11T19:00:00.001Z", false},    // just outside
        {"2026-06-11T19:00:01Z", false},
        {"2026-06-11T18:45:01Z", true},         // just inside
        {"2026-06-11T18:45:00.5Z", true},
        {"2026-06-11T18:45:00Z", false},        // kickoff == now is no longer announced
        {"2026-06-11T18:44:00Z", false},
        {"2026-06-12T02:50:00+08:00", true},    // an offset is honoured
        {"2026-06-11 18:50:00", true},          // the plain UTC forms parse too
        {"not a time", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kickoff);
        // The status keeps its default, which has to count as scheduled for the due rows to pass.
        Match match;
        match.id = 7;
        match.utc_kickoff = c.kickoff;
        const auto due = next_due_reminder({match}, {}, 15min, now);
        EXPECT_EQ(due.size(), c.due ? 1u : 0u);
    }
}

TEST(ReminderWindow, OnlyScheduledMatchesNotYetNotifiedAreDue)
{
    const auto now = utc("2026-06-11T18:45:00Z");
    std::vector<Match> matches(4);
    const MatchStatus statuses[] = {MatchStatus::Scheduled, MatchStatus::Live, MatchStatus::Finished,
                                    MatchStatus::Postponed};
    // All four kick off ten minutes ahead, well inside the window, so only the status can tell
    // them apart.
    for (int i = 0; i < 4; ++i) {
        matches[i].id = i + 1;
        matches[i].utc_kickoff = "2026-06-11T18:55:00Z";
        matches[i].status = statuses[i];
    }
    auto due = next_due_reminder(matches, {}, 15min, now);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, 1);
    // The second argument holds the ids already announced. With 1 in it, the one scheduled match
    // drops out as well.
    EXPECT_TRUE(next_due_reminder(matches, {1}, 15min, now).empty());
}

TEST_F(ReminderTest, AnnouncesADueMatchOnceWithTitleAndBeijingTime)
{
    add(MatchRow::at(1, "2026-06-11T18:55:00Z", "MEX", "RSA"));
    m_task.run_pass();
    m_task.run_pass();
    // At 18:47 the kickoff is eight minutes away and still in the window, so only the remembered
    // id prevents a second notification.
    m_now += 2min;
    m_task.run_pass();
    const auto sent = m_notifier.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "⚽ 开赛提醒");
    EXPECT_EQ(sent[0].second, "墨西哥 vs 南非 将于北京时间 2026-06-12 02:55 开赛");
    EXPECT_EQ(m_task.notified().count(1), 1u);
}

TEST_F(ReminderTest, TwoDueMatchesComeInKickoffOrderAndACodeWithoutANameStaysACode)
{
    // The later match is added first, so the expected order cannot come from the order of
    // insertion. QQQ has no known name and appears as it is.
    add(MatchRow::at(9, "2026-06-11T18:58:00Z", "BRA", "QQQ"));
    add(MatchRow::at(3, "2026-06-11T18:50:00Z", "MEX", "RSA"));
    add(MatchRow::at(4, "2026-06-11T19:30:00Z", "BRA", "MEX"));   // outside the window
    m_task.run_pass();
    EXPECT_EQ(m_notifier.bodies(), (std::vector<std::string>{"墨西哥 vs 南非 将于北京时间 2026-06-12 02:50 开赛",
                                                            "巴西 vs QQQ 将于北京时间 2026-06-12 02:58 开赛"}));
}

TEST_F(ReminderTest, LiveAndUnparsableMatchesAreNotAnnounced)
{
    // The stored text IN_PLAY has to be read as a live match. This row and the unparsable one come
    // before a good row, which shows that they are passed over without ending the pass.
    add(MatchRow::at(1, "2026-06-11T18:50:00Z", "MEX", "RSA").with_status("IN_PLAY"));
    add(MatchRow::at(2, "soon", "BRA", "MEX"));
    add(MatchRow::at(3, "2026-06-11T18:52:00Z", "BRA", "RSA"));
    m_task.run_pass();
    EXPECT_EQ(m_notifier.bodies(), (std::vector<std::string>{"巴西 vs 南非 将于北京时间 2026-06-12 02:52 开赛"}));
}

TEST_F(ReminderTest, HonoursTheStoredSettingsOnEveryPass)
{
    add(MatchRow::at(1, "2026-06-11T19:20:00Z", "MEX", "RSA"));   // 35 minutes ahead
    // The default lead of 15 minutes does not reach a kickoff 35 minutes away.
    m_task.run_pass();
    EXPECT_TRUE(m_notifier.sent().empty());

    set("reminder_lead_minutes", "40");
    set("reminder_enabled", "false");
    // A lead of 40 minutes now covers the match, so it is the switch alone that keeps this pass
    // silent.
    m_task.run_pass();
    EXPECT_TRUE(m_notifier.sent().empty());

    set("reminder_enabled", "FALSE");   // not the exact word: on
    m_task.run_pass();
    EXPECT_EQ(m_notifier.sent().size(), 1u);

    // Off and on again does not forget what was announced.
    set("reminder_enabled", "false");
    m_task.run_pass();
    set("reminder_enabled", "true");
    // The match is still in the window and reminders are on again, so a second notification would
    // mean the announced ids were lost while they were off.
    m_task.run_pass();
    EXPECT_EQ(m_notifier.sent().size(), 1u);
}

TEST_F(ReminderTest, AFailedLoadLogsOneWarningAndTheNextPassTriesAgain)
{
    const auto log_file = m_dir.path() / "reminder.log";
    log::open_file(log_file);
    add(MatchRow::at(1, "2026-06-11T18:55:00Z", "MEX", "RSA"));
    // Renaming the table makes the load fail but keeps its row, so the match can be read again
    // once the name is restored.
    m_app.state().db.with([](Connection& connection) { connection.exec("ALTER TABLE matches RENAME TO gone"); });
    m_task.run_pass();
    EXPECT_TRUE(m_notifier.sent().empty());

    m_app.state().db.with([](Connection& connection) { connection.exec("ALTER TABLE gone RENAME TO matches"); });
    // The failed pass must not have marked the match as announced, or this one would send nothing.
    m_task.run_pass();
    // Detaches the log from the file before it is read back, and before the temporary directory
    // goes away.
    log::open_file(std::nullopt);
    EXPECT_EQ(m_notifier.sent().size(), 1u);

    std::ifstream in(log_file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // Stops before the text that comes from SQLite, so the check does not depend on its wording.
    const std::string expected = "[terrace_lib::services::reminder][WARN] 提醒任务读取赛程失败: 数据库错误: ";
    ASSERT_NE(log.find(expected), std::string::npos) << log;
    // The first and the last occurrence are at the same position only if there is just one.
    EXPECT_EQ(log.find(expected), log.rfind(expected)) << "exactly one warning";
}

TEST_F(ReminderTest, TheDesktopNotifierReachesTheNotificationServiceWithAnEscapedBody)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    testing::FakeDesktopBus daemon;
    ASSERT_TRUE(daemon.ready());
    DesktopNotifier notifier;
    // A task of its own, because the fixture's task is bound to the recording notifier. Its
    // settings reader finds nothing, so the defaults apply: reminders on, 15 minutes ahead.
    ReminderTask task(m_app, notifier, [](const std::string&) { return std::nullopt; }, [this] { return m_now; });
    // A code without a known name goes into the body as it stands, which is how the markup
    // characters get there.
    add(MatchRow::at(1, "2026-06-11T18:55:00Z", "MEX", "<b>X&Y</b>"));
    task.run_pass();
    ASSERT_TRUE(daemon.wait_for_notifications(1));
    const auto received = daemon.notifications();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "⚽ 开赛提醒");
    EXPECT_EQ(received[0].body, "墨西哥 vs &lt;b&gt;X&amp;Y&lt;/b&gt; 将于北京时间 2026-06-12 02:55 开赛");
}

TEST(DesktopNotifier, APlainTextServerGetsTheBodyUnescaped)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    // A server that does not interpret markup would show an escaped &amp; literally, so here the
    // body must arrive exactly as it was given.
    testing::FakeDesktopBus daemon({.notifications = true, .body_markup = false});
    ASSERT_TRUE(daemon.ready());
    DesktopNotifier notifier;
    notifier.notify("⚽ 开赛提醒", "A&B <vs> C");
    ASSERT_TRUE(daemon.wait_for_notifications(1));
    EXPECT_EQ(daemon.notifications()[0].body, "A&B <vs> C");
}

} // namespace
} // namespace terrace
