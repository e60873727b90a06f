// The page channel under load, in one session of a real web view: thousands of byte-identical
// long answers given inside the message handler and from workers, bursts of calls with page
// reloads while answers are on their way, and answers that come after the page has been idle for
// longer than WebKit keeps its script context for messages. A fault in how answers reach the page
// ends this process (the engine's allocator aborts on a double free), so the test fails by
// crashing; CTest also runs it with WebKit on the system allocator and with the shell built with
// AddressSanitizer. Needs a display (run under xvfb-run).

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "bridge_page.h"

namespace terrace::shell {
namespace {

// About four thousand characters of match records, the size of an ordinary page read. Every
// answer of the test is this same text, so that a string the engine interned for one answer is
// met again by the next.
nlohmann::ordered_json long_value()
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int id = 1; id <= 24; ++id) {
        rows.push_back({{"id", id},
                        {"utcKickoff", "2026-06-" + std::to_string(10 + id % 20) + "T19:00:00Z"},
                        {"stage", "group"},
                        {"home", "巴西"},
                        {"away", "UEFA Play-off D Winner"},
                        {"status", id % 3 == 0 ? "LIVE" : "SCHEDULED"},
                        {"venue", "Estadio Azteca, Ciudad de México </script>\u2028"}});
    }
    return rows;
}

class BridgeStressTest : public testing::BridgePageTest {
protected:
    void add_commands(Dispatcher& dispatcher) override
    {
        // Answered on the main thread while WebKit's message handler runs.
        dispatcher.add("long", CommandKind::Sync, [](const Args&, AppHandle&) { return long_value(); });
        // Answered from a worker after `ms` milliseconds (0 when not given): the answer reaches the
        // main thread later, after the handler has returned.
        dispatcher.add("long_later", CommandKind::Async, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            const std::int64_t ms = args.optional_integer("ms").value_or(0);
            if (ms > 0)
                g_usleep(static_cast<gulong>(ms) * 1000);
            return long_value();
        });
    }

    // A page script prelude: `expected` is the answer's JSON text and `same(v)` tells whether a
    // value the page received is that answer.
    static std::string prelude()
    {
        return "const expected = " + nlohmann::json(long_value().dump()).dump() +
               ";\nconst same = (v) => JSON.stringify(v) === expected;\n"
               "const call = (cmd, args) => window.__TERRACE__.invoke(cmd, args || {});\n";
    }
};

TEST_F(BridgeStressTest, ThousandsOfIdenticalLongAnswersInsideTheHandlerAndFromWorkers)
{
    ASSERT_GT(long_value().dump().size(), 3000u);
    // 1,500 quick answers one after another while 600 late ones come from workers, 50 at a time.
    const std::string outcome = run(prelude() + R"(
        let quick = 0, late = 0, wrong = 0;
        const quickLoop = (async () => {
          for (let i = 0; i < 1500; ++i) { if (same(await call("long"))) ++quick; else ++wrong; }
        })();
        const lateLoop = (async () => {
          for (let round = 0; round < 12; ++round) {
            const values = await Promise.all(Array.from({ length: 50 }, () => call("long_later")));
            for (const v of values) { if (same(v)) ++late; else ++wrong; }
          }
        })();
        await Promise.all([quickLoop, lateLoop]);
        return `quick ${quick} late ${late} wrong ${wrong}`;)",
                                    std::chrono::minutes(3));
    EXPECT_EQ(outcome, "quick 1500 late 600 wrong 0");
}

TEST_F(BridgeStressTest, BurstsOfCallsWithReloadsWhileAnswersAreUnderWay)
{
    const std::string burst = R"(
        window.__burst = Promise.all(Array.from({ length: 100 }, (_, i) =>
          (i % 2 ? call("long_later", { ms: i % 7 }) : call("long")).then(same, () => false)));
    )";
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) {
            // The whole burst is answered to this page.
            EXPECT_EQ(run(prelude() + burst + "return String((await window.__burst).filter((ok) => ok).length);"),
                      "100");
        } else {
            // The page goes away with the burst's answers on their way; they find no page to settle.
            run(prelude() + burst + "return '';");
        }
        reload();
    }
    EXPECT_EQ(run(prelude() + "return String(same(await call('long')) && same(await call('long_later')));"), "true");
}

// WebKit makes the values of script messages in a script context of its own and drops it after
// some ten seconds without use. Answers that come later than that (a stalled download, a slow AI
// service) must still reach the page, three times over, and the channel must work afterwards.
// Each time four identical answers come at once from four workers (the pool has at least four).
TEST_F(BridgeStressTest, AnswersAfterTheEngineDroppedTheMessageContextAreDelivered)
{
    constexpr int kRounds = 3;
    constexpr int kStallMs = 25000;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The calls are started and left pending; nothing touches a script value while they stall.
        run(prelude() + "window.__late = Promise.all(Array.from({ length: 4 }, () => call('long_later', {ms: " +
            std::to_string(kStallMs) +
            "}).then((v) => same(v) ? 'resolved' : 'wrong value', (e) => 'rejected:' + JSON.stringify(e))));"
            "return '';");
        testing::spin_until([] { return false; }, std::chrono::milliseconds(kStallMs + 2000));
        EXPECT_EQ(run("return (await window.__late).join(' ');"), "resolved resolved resolved resolved");
    }
    EXPECT_EQ(run(prelude() + "return String(same(await call('long')));"), "true");
}

} // namespace
} // namespace terrace::shell
