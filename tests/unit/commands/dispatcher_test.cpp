// The dispatcher through a recording responder: names, argument reading, answers and errors.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "fake_app.h"
#include "recording_responder.h"

namespace terrace {
namespace {

using testing::Answer;
using testing::call;

// A small command table that exercises every argument reader and every way a body can end.
class DispatcherTest : public ::testing::Test {
protected:
    // Each test gets its own table, since the fixture is rebuilt per test. The bodies only read
    // arguments and return or throw; turning an outcome into a value, a plain text or a coded
    // error is left to the dispatcher, which is what the tests look at.
    void SetUp() override
    {
        // The two reads are separate statements so that their order is fixed. A failed read
        // throws, so with both keys missing the complaint is about key and value is never looked
        // at.
        dispatcher.add("set_config", CommandKind::Sync, [](const Args& args, AppHandle&) {
            auto key = args.text("key");
            auto value = args.text("value");
            return nlohmann::ordered_json{{"key", key}, {"value", value}};
        });
        dispatcher.add("get_match_analysis", CommandKind::Sync, [](const Args& args, AppHandle&) {
            return nlohmann::ordered_json(args.integer("matchId"));
        });
        // A missing filter and an explicit null both arrive here as a null pointer and answer
        // "none". An empty object is a real value, so it is dumped and answers the string "{}".
        dispatcher.add("get_schedule", CommandKind::Sync, [](const Args& args, AppHandle&) {
            const auto* filter = args.optional_value("filter");
            return nlohmann::ordered_json(filter ? filter->dump() : "none");
        });
        // The reply shows both readers at once: question q with matchId 3 gives "q:3", and a
        // missing or null matchId gives "q:-".
        dispatcher.add("ai_ask", CommandKind::Async, [](const Args& args, AppHandle&) {
            auto question = args.text("question");
            auto match = args.optional_integer("matchId");
            return nlohmann::ordered_json(question + ":" + (match ? std::to_string(*match) : "-"));
        });
        // The return type is spelled out because a lambda that only throws would otherwise be
        // deduced to return void, which cannot serve as a body that returns JSON.
        dispatcher.add("get_config", CommandKind::Sync, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            throw AppError::not_found("配置项 '" + args.text("key") + "' 不存在");
        });
        // An error that brings its own code: both the code and the message are expected to reach
        // the caller unchanged.
        dispatcher.add("greet", CommandKind::Sync, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            throw CommandError("INVALID_INPUT", "名称不能为空");
        });
        // Stands for an exception that is not one of the application's own types. It has no code,
        // so the answer must carry INTERNAL with the what() text as its message.
        dispatcher.add("get_teams", CommandKind::Sync, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            throw std::runtime_error("vector::at");
        });
        // The byte 0xFF can never occur in valid UTF-8. The body itself succeeds; the trouble
        // starts only when its answer is turned into text.
        dispatcher.add("get_bracket", CommandKind::Sync, [](const Args&, AppHandle&) {
            return nlohmann::ordered_json(std::string("bad \xff byte"));
        });
    }

    testing::FakeApp app;
    // Declared after app because members are initialised in declaration order and the dispatcher
    // is constructed from it.
    Dispatcher dispatcher{app};
};

using Case = testing::ExpectedAnswer;

TEST_F(DispatcherTest, AnswersEachCallExactlyOnceWithTheRightShape)
{
    // Value rows are bodies that returned, Text rows are arguments that could not be read, and
    // Error rows are bodies that threw. The integer rows sit on the edges of a signed 64-bit
    // number: -9223372036854775808 is the smallest and passes, while 9223372036854775808 is one
    // above the largest and is refused. A number written with a point or an exponent counts as
    // floating point even when it is whole, so 1e3 is refused as `1000.0`.
    const Case cases[] = {
        {"set_config", R"({"key":"a","value":"b"})", Answer::Kind::Value, R"({"key":"a","value":"b"})"},
        {"set_config", R"({"key":"a"})", Answer::Kind::Text,
         R"("invalid args `value` for command `set_config`: command set_config missing required key value")"},
        {"set_config", R"({"key":null,"value":"b"})", Answer::Kind::Text,
         R"("invalid args `key` for command `set_config`: invalid type: null, expected a string")"},
        // Arguments are read in their declared order: only the first failure is reported.
        {"set_config", R"({})", Answer::Kind::Text,
         R"("invalid args `key` for command `set_config`: command set_config missing required key key")"},
        {"get_match_analysis", R"({"matchId":7})", Answer::Kind::Value, "7"},
        {"get_match_analysis", R"({"matchId":-9223372036854775808})", Answer::Kind::Value, "-9223372036854775808"},
        {"get_match_analysis", R"({"matchId":"5"})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `get_match_analysis`: invalid type: string \"5\", expected i64")"},
        {"get_match_analysis", R"({"matchId":1.0})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `get_match_analysis`: invalid type: floating point `1.0`, expected i64")"},
        {"get_match_analysis", R"({"matchId":1e3})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `get_match_analysis`: invalid type: floating point `1000.0`, expected i64")"},
        {"get_match_analysis", R"({"matchId":9223372036854775808})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `get_match_analysis`: invalid type: integer `9223372036854775808`, expected i64")"},
        {"get_schedule", R"({})", Answer::Kind::Value, R"("none")"},
        {"get_schedule", R"({"filter":null})", Answer::Kind::Value, R"("none")"},
        {"get_schedule", R"({"filter":{}})", Answer::Kind::Value, R"("{}")"},
        {"get_config", R"({"key":"x"})", Answer::Kind::Error,
         R"({"code":"NOT_FOUND","message":"未找到: 配置项 'x' 不存在"})"},
        {"greet", R"({})", Answer::Kind::Error, R"({"code":"INVALID_INPUT","message":"名称不能为空"})"},
        {"get_teams", R"({})", Answer::Kind::Error, R"({"code":"INTERNAL","message":"vector::at"})"},
        {"ai_ask", R"({"question":"q"})", Answer::Kind::Value, R"("q:-")"},
        {"ai_ask", R"({"question":"q","matchId":null})", Answer::Kind::Value, R"("q:-")"},
        {"ai_ask", R"({"question":"q","matchId":3})", Answer::Kind::Value, R"("q:3")"},
        {"ai_ask", R"({"matchId":3})", Answer::Kind::Text,
         R"("invalid args `question` for command `ai_ask`: command ai_ask missing required key question")"},
    };
    for (const auto& c : cases)
        testing::expect_answer(dispatcher, c);
}

TEST_F(DispatcherTest, UnknownNamesAreLeftToTheShellUnanswered)
{
    // Lookup is by exact name: another letter case, a trailing space and the empty string all
    // miss, although get_schedule itself is registered.
    for (const char* name : {"no_such_command", "Get_Schedule", "get_schedule ", ""}) {
        SCOPED_TRACE(name);
        // Starts as true so that the check below passes only if the call really reported false.
        bool handled = true;
        const auto answers = call(dispatcher, name, "{}", &handled);
        EXPECT_FALSE(handled);
        EXPECT_TRUE(answers.empty());
    }
}

TEST_F(DispatcherTest, InvalidUtf8InAnAnswerIsReplacedNotFatal)
{
    const auto answers = call(dispatcher, "get_bracket", "{}");
    ASSERT_EQ(answers.size(), 1u);
    // The single bad byte becomes U+FFFD, which is EF BF BD in UTF-8, and the text around it is
    // kept.
    EXPECT_EQ(to_wire_text(answers[0].json), "\"bad \xEF\xBF\xBD byte\"");
}

TEST_F(DispatcherTest, AsynchronousCallsRunConcurrentlyAndEachIsAnsweredOnce)
{
    // Both bodies wait until both have started: this only finishes if they overlap on the pool.
    std::atomic<int> started{0};
    dispatcher.add("refresh_scores", CommandKind::Async, [&](const Args&, AppHandle&) {
        ++started;
        // The deadline turns a lack of overlap into a failed check instead of a hang. If the calls
        // ran one after the other, the first body would give up after five seconds and answer 1,
        // not 2.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (started.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nlohmann::ordered_json(started.load());
    });
    // Shared ownership, because each call has its own responder and both write to this one log.
    auto log = std::make_shared<testing::AnswerLog>();
    for (int i = 0; i < 2; ++i) {
        Invocation invocation{"refresh_scores", nlohmann::json::object(), "main",
                              std::make_unique<testing::RecordingResponder>(log)};
        ASSERT_TRUE(dispatcher.invoke_handler(invocation));
    }
    ASSERT_TRUE(log->wait_for(2));
    // wait_for returns once two answers are in, so a surplus third could still be on its way. The
    // pause gives it time to arrive before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto answers = log->answers();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers)
        EXPECT_EQ(answer.json, 2);
}

} // namespace
} // namespace terrace
