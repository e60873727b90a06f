/*
 * Sends message texts straight into CallRouter, with no web view, and checks the answers and side
 * effects. The fixture wires a real dispatcher and real shell facilities over a temporary
 * directory, while opening links, window actions and exits only append to vectors that the tests
 * read back. A message passes through `call` to the router, whose responder writes into a shared
 * log; the log is waited on and its answers are returned. The tests cover malformed messages,
 * nesting depth, repeated keys, window grants, and the store, opener, process, autostart and log
 * commands.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <memory>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "fake_app.h"
#include "recording_responder.h"
#include "shell/call_router.h"

namespace terrace::shell {
namespace {

using terrace::testing::Answer;
using terrace::testing::AnswerLog;
using terrace::testing::FakeApp;
using terrace::testing::RecordingResponder;

// A message sent from the window `main` and the one answer it must get.
struct MessageCase {
    const char* name;
    std::string message;
    // Value is a command's result, Error the object of an AppError, and Text a refusal in plain
    // words.
    Answer::Kind kind;
    // Compared as ordered JSON, so the members of an error object must also come in the order
    // written here.
    nlohmann::ordered_json answer;
};

// Members are destroyed in reverse order of declaration, so the router goes before the facilities
// and the dispatcher it was built on.
class CallRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/terrace-router-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Both directories are the temporary one, so settings.json lands directly in it and the
        // `.config` used by autostart lies below it. Nothing is written to the user's own home.
        m_facilities = std::make_unique<ShellFacilities>(ShellFacilitiesConfig{
            m_dir, m_dir, "/opt/terrace", [this](const std::string& url) { m_launched.push_back(url); },
            [this](const std::string& label, const std::string& action) -> nlohmann::ordered_json {
                // Recorded as `label:action`, for example `main:minimize`, so a test can see which
                // window was acted on as well as what was done.
                m_window_actions.push_back(label + ":" + action);
                return nullptr;
            },
            [this](int code) { m_exit_codes.push_back(code); }, [] {}});
        m_dispatcher.add("greet", CommandKind::Sync, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            return "Hello, " + args.text("name");
        });
        m_dispatcher.add("fail", CommandKind::Sync, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            throw AppError::not_found("配置项 'x' 不存在");
        });
        // Some tests add commands to m_dispatcher after this point, so the router must work on
        // this very object and not on a copy.
        m_router = std::make_unique<CallRouter>(m_dispatcher, *m_facilities);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Routes the raw text as if `window` had received it and returns the answers logged so far.
    // Use this form for malformed messages; the other overload builds a proper one.
    std::vector<Answer> call(const std::string& window, const std::string& text)
    {
        // Shared, because the responder is handed over to the router while the test still has to
        // read what it recorded.
        auto log = std::make_shared<AnswerLog>();
        m_router->route(window, "secret", text, std::make_unique<RecordingResponder>(log));
        // Async commands answer from a worker, so the first answer is awaited for up to two
        // seconds. An empty result means that none came in that time.
        log->wait_for(1, std::chrono::milliseconds(2000));
        return log->answers();
    }
    // Wraps `args` in a message with the token that route is given above, so a refusal seen
    // through this overload is never about the token.
    std::vector<Answer> call(const std::string& window, const std::string& cmd, const nlohmann::json& args)
    {
        return call(window, nlohmann::json{{"cmd", cmd}, {"args", args}, {"token", "secret"}}.dump());
    }

    // The size is checked first, since a missing answer would make answers[0] invalid. ASSERT_EQ
    // returns from this helper only, so the rows after a failed one still run.
    void expect_only_answer(const MessageCase& c)
    {
        SCOPED_TRACE(c.name);
        const auto answers = call("main", c.message);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, c.kind);
        EXPECT_EQ(answers[0].json, c.answer);
    }

    std::filesystem::path m_dir;
    FakeApp m_app;
    // Built from m_app and therefore declared after it.
    Dispatcher m_dispatcher{m_app};
    std::unique_ptr<ShellFacilities> m_facilities;
    std::unique_ptr<CallRouter> m_router;
    std::vector<std::string> m_launched;
    std::vector<std::string> m_window_actions;
    std::vector<int> m_exit_codes;
};

TEST_F(CallRouterTest, AnswersEveryMessageExactlyOnce)
{
    // `shell:window.destroy` is unknown and so not found, while `shell:window.show` exists but is
    // not granted to `main`. Names are matched by case, so `Greet` is not `greet`. Leaving out
    // `args` is allowed: the `fail` command still runs and gives its own error.
    const MessageCase cases[] = {
        {"program command", R"({"cmd":"greet","args":{"name":"x"},"token":"secret"})", Answer::Kind::Value, "Hello, x"},
        {"command error object", R"({"cmd":"fail","args":{},"token":"secret"})", Answer::Kind::Error,
         {{"code", "NOT_FOUND"}, {"message", "未找到: 配置项 'x' 不存在"}}},
        {"unknown name", R"({"cmd":"Greet","args":{},"token":"secret"})", Answer::Kind::Text, "Command Greet not found"},
        {"unknown shell name", R"({"cmd":"shell:window.destroy","args":{},"token":"secret"})", Answer::Kind::Text,
         "Command shell:window.destroy not found"},
        {"not granted", R"({"cmd":"shell:window.show","args":{},"token":"secret"})", Answer::Kind::Text,
         "shell:window.show not allowed on window 'main'"},
        {"missing argument", R"({"cmd":"greet","args":{},"token":"secret"})", Answer::Kind::Text,
         "invalid args `name` for command `greet`: command greet missing required key name"},
        {"args absent", R"({"cmd":"fail","token":"secret"})", Answer::Kind::Error,
         {{"code", "NOT_FOUND"}, {"message", "未找到: 配置项 'x' 不存在"}}},
        {"missing token", R"({"cmd":"greet","args":{"name":"x"}})", Answer::Kind::Text, kForeignMessageText},
        {"wrong token", R"({"cmd":"greet","args":{"name":"x"},"token":"guess"})", Answer::Kind::Text,
         kForeignMessageText},
        {"args not an object", R"({"cmd":"greet","args":[1],"token":"secret"})", Answer::Kind::Text,
         "invalid IPC message: `args` must be an object"},
        {"cmd not a text", R"({"cmd":5,"token":"secret"})", Answer::Kind::Text,
         "invalid IPC message: expected an object with a text `cmd`"},
    };
    for (const MessageCase& c : cases)
        expect_only_answer(c);
}

TEST_F(CallRouterTest, RefusesTextThatIsNotJsonWithPlainText)
{
    // The last text is a JSON string holding half of a surrogate pair: it looks complete, but the
    // parser must reject it.
    for (const char* text : {"", "{", "not json", "\"\\ud800\""}) {
        SCOPED_TRACE(text);
        const auto answers = call("main", text);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
        // rfind with position 0 tests for a prefix; the parser's own wording after it is left
        // open.
        EXPECT_EQ(answers[0].json.get<std::string>().rfind("invalid IPC message: ", 0), 0u);
    }
}

TEST_F(CallRouterTest, RefusesMessagesNestedTooDeepBeforeBuildingThem)
{
    struct Case {
        const char* name;
        std::string message;
        const char* answer;  // the start of the plain-text refusal, or nothing when it reaches the command
    };
    // nest(3) gives `[[[]]]`, so the argument is the number of levels added.
    const auto nest = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The message object is level 1 and `args` level 2, so nest(62) under `extra` reaches 64 and
    // passes, while nest(63) reaches 65 and is refused. The refusal also gives the path, of which
    // only the start is compared. In the last row the depth is reported although the text has no
    // `cmd` or token.
    const Case cases[] = {
        {"64 levels", R"({"cmd":"greet","args":{"name":"x","extra":)" + nest(62) + R"(},"token":"secret"})", nullptr},
        {"65 levels", R"({"cmd":"greet","args":{"name":"x","extra":)" + nest(63) + R"(},"token":"secret"})",
         "invalid IPC message: 嵌套超过 64 层（位于 $.args.extra[0]"},
        {"100,000 levels in a store value",
         R"({"cmd":"shell:store.set","args":{"key":"k","value":)" + nest(100000) + R"(},"token":"secret"})",
         "invalid IPC message: 嵌套超过 64 层"},
        {"100,000 levels before the token", nest(100000), "invalid IPC message: 嵌套超过 64 层"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answers = call("main", c.message);
        ASSERT_EQ(answers.size(), 1u);
        if (!c.answer) {
            EXPECT_EQ(answers[0].kind, Answer::Kind::Value);
            continue;
        }
        EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
        EXPECT_EQ(answers[0].json.get<std::string>().rfind(c.answer, 0), 0u) << answers[0].json;
    }
    // The refused store.set must have left no value behind.
    EXPECT_TRUE(m_facilities->store().get("k").is_null());
}

TEST_F(CallRouterTest, RefusesArgumentsThatRepeatAKey)
{
    // Counts the calls that really reach the command. The lambda refers to this local while the
    // dispatcher outlives the test body, so the command must not be called after the test returns.
    int filter_calls = 0;
    m_dispatcher.add("get_schedule", CommandKind::Sync, [&](const Args& args, AppHandle&) -> nlohmann::ordered_json {
        ++filter_calls;
        return args.value("filter")["team"].get<std::string>();
    });
    m_dispatcher.add("save_ai_config", CommandKind::Async, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
        return args.value("input");
    });
    // The refusal names the outer argument and then the repeated field, however deep it lies: two
    // `a` members inside `filter.x[0]` are reported as argument `filter`, field `a`. An unknown
    // command is reported as such before its repeated keys, and a repeated `cmd` or `token` spoils
    // the message itself, even when the last value would be valid.
    const MessageCase cases[] = {
        {"repeated filter member", R"({"cmd":"get_schedule","args":{"filter":{"team":"MEX","team":"ARG"}},"token":"secret"})",
         Answer::Kind::Text, "invalid args `filter` for command `get_schedule`: duplicate field `team`"},
        {"repeated deep inside", R"({"cmd":"get_schedule","args":{"filter":{"team":"MEX","x":[{"a":1,"a":2}]}},"token":"secret"})",
         Answer::Kind::Text, "invalid args `filter` for command `get_schedule`: duplicate field `a`"},
        {"repeated argument", R"({"cmd":"greet","args":{"name":"a","name":"b"},"token":"secret"})", Answer::Kind::Text,
         "invalid args `name` for command `greet`: duplicate field `name`"},
        {"repeated profile member", R"({"cmd":"save_ai_config","args":{"input":{"model":"a","apiKey":"k","model":"b"}},"token":"secret"})",
         Answer::Kind::Text, "invalid args `input` for command `save_ai_config`: duplicate field `model`"},
        {"repeated shell argument", R"({"cmd":"shell:store.set","args":{"key":"a","key":"b","value":1},"token":"secret"})",
         Answer::Kind::Text, "invalid args `key` for command `shell:store.set`: duplicate field `key`"},
        {"unknown name", R"({"cmd":"get_schedulE","args":{"filter":{"team":"MEX","team":"ARG"}},"token":"secret"})",
         Answer::Kind::Text, "Command get_schedulE not found"},
        {"repeated cmd", R"({"cmd":"fail","cmd":"greet","args":{"name":"x"},"token":"secret"})", Answer::Kind::Text,
         "invalid IPC message: repeated key `cmd`"},
        {"repeated token", R"({"cmd":"greet","token":"guess","args":{"name":"x"},"token":"secret"})",
         Answer::Kind::Text, "invalid IPC message: repeated key `token`"},
        {"single members", R"({"cmd":"get_schedule","args":{"filter":{"team":"MEX","group":"A"}},"token":"secret"})",
         Answer::Kind::Value, "MEX"},
    };
    for (const MessageCase& c : cases)
        expect_only_answer(c);
    // Only the row with single members may run the command; each refused get_schedule row must
    // stop before it.
    EXPECT_EQ(filter_calls, 1);
    EXPECT_TRUE(m_facilities->store().get("a").is_null());
}

TEST_F(CallRouterTest, TheGrantFollowsTheReceivingWindowNotTheMessage)
{
    // The arguments name `main`, but the call came in through `ticker`, and that label alone
    // decides.
    auto answers = call("ticker", "shell:window.minimize", {{"window", "main"}, {"label", "main"}});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].json, "shell:window.minimize not allowed on window 'ticker'");
    answers = call("ticker", "shell:opener.open_url", {{"url", "https://example.com/"}});
    EXPECT_EQ(answers[0].json, "shell:opener.open_url not allowed on window 'ticker'");
    answers = call("ticker", "shell:process.exit", {{"code", 0}});
    EXPECT_EQ(answers[0].json, "shell:process.exit not allowed on window 'ticker'");
    // A refusal must come before the action, so none of the recorders may have been touched.
    EXPECT_TRUE(m_window_actions.empty());
    EXPECT_TRUE(m_launched.empty());
    EXPECT_TRUE(m_exit_codes.empty());

    // Empty braces make a JSON null here, so the message carries `"args":null`, and the call must
    // still go through.
    answers = call("main", "shell:window.minimize", {});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Value);
    EXPECT_EQ(m_window_actions, std::vector<std::string>{"main:minimize"});
}

TEST_F(CallRouterTest, StoreCommandsOnlyEverTouchSettingsJson)
{
    // The store commands take no path. The extra `path` and `name` members here and in the save
    // below must have no effect on where the file is written.
    call("main", "shell:store.set", {{"key", "agreement_accepted_version"}, {"value", "v1.1"}, {"path", "../evil.json"}});
    auto answers = call("main", "shell:store.save", {{"path", "../../.bashrc"}, {"name", "other.json"}});
    ASSERT_EQ(answers[0].kind, Answer::Kind::Value);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        names.push_back(entry.path().filename().string());
    // The whole listing is compared, so a stray file beside settings.json fails the test too.
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    EXPECT_FALSE(std::filesystem::exists(m_dir.parent_path() / "evil.json"));

    // Written through `main` and read through `ticker`: both windows share one store.
    answers = call("ticker", "shell:store.get", {{"key", "agreement_accepted_version"}});
    EXPECT_EQ(answers[0].json, "v1.1");
    // Deleting an existing key answers true, and reading it afterwards gives null instead of an
    // error.
    answers = call("main", "shell:store.delete", {{"key", "agreement_accepted_version"}});
    EXPECT_EQ(answers[0].json, true);
    answers = call("main", "shell:store.get", {{"key", "agreement_accepted_version"}});
    EXPECT_EQ(answers[0].json, nullptr);
}

TEST_F(CallRouterTest, OpenerAndProcessReadTheirArguments)
{
    auto answers = call("main", "shell:opener.open_url", {{"url", "file:///etc/passwd"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
    EXPECT_TRUE(m_launched.empty());
    answers = call("main", "shell:opener.open_url", {{"url", "mailto:a@b.c"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Value);
    EXPECT_EQ(m_launched, std::vector<std::string>{"mailto:a@b.c"});

    // A number given as text is refused and not converted.
    answers = call("main", "shell:process.exit", {{"code", "0"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
    // 4294967296 is 2 to the power 32; cut down to 32 bits it would become 0 and pass for a normal
    // exit, so it has to be refused.
    answers = call("main", "shell:process.exit", {{"code", 4294967296LL}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
    EXPECT_TRUE(m_exit_codes.empty());
    answers = call("main", "shell:process.exit", {{"code", 3}});
    EXPECT_EQ(m_exit_codes, std::vector<int>{3});
}

TEST_F(CallRouterTest, AutostartWritesWhereTheXdgConfigDirectoryIs)
{
    // The facility reads the process's environment: the home's .config without the variable,
    // the variable's directory with it.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the pointer from getenv may not survive the setenv and unsetenv
    // calls below.
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    const std::filesystem::path config_home = m_dir / "config-home";
    for (const bool with_variable : {false, true}) {
        SCOPED_TRACE(with_variable ? "XDG_CONFIG_HOME set" : "XDG_CONFIG_HOME unset");
        if (with_variable)
            setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // Without the variable this is `.config/autostart/Terrace.desktop` under m_dir, with it
        // `config-home/autostart/Terrace.desktop`. Neither directory exists beforehand, so
        // enabling has to create it.
        const auto entry = (with_variable ? config_home : m_dir / ".config") / "autostart/Terrace.desktop";
        auto answers = call("main", "shell:autostart.is_enabled", {});
        EXPECT_EQ(answers[0].json, false);
        call("main", "shell:autostart.enable", {});
        EXPECT_TRUE(std::filesystem::exists(entry));
        answers = call("main", "shell:autostart.is_enabled", {});
        EXPECT_EQ(answers[0].json, true);
        call("main", "shell:autostart.disable", {});
        EXPECT_FALSE(std::filesystem::exists(entry));
        answers = call("main", "shell:autostart.is_enabled", {});
        EXPECT_EQ(answers[0].json, false);
    }
    // The environment belongs to the whole process, so it is put back for later tests. The loop
    // uses EXPECT checks only, since an ASSERT would return before this point.
    if (restore)
        setenv("XDG_CONFIG_HOME", restore->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(CallRouterTest, PageLogRecordsNeedAKnownLevel)
{
    // The level may be a name or a number; `loud` and 9 below are neither a known name nor a
    // number in range.
    auto answers = call("ticker", "shell:log.log", {{"level", "warn"}, {"message", "page says hi"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Value);
    answers = call("ticker", "shell:log.log", {{"level", 2}, {"message", "page says hi"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Value);
    answers = call("main", "shell:log.log", {{"level", "loud"}, {"message", "x"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
    answers = call("main", "shell:log.log", {{"level", 9}, {"message", "x"}});
    EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
}

} // namespace
} // namespace terrace::shell
