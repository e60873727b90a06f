// The core commands through the dispatcher, with the exact answers the page receives.

#include <gtest/gtest.h>

#include "base/data_dir.h"
#include "config_fixture.h"
#include "recording_responder.h"

namespace terrace {
namespace {

using testing::call;

class ConfigCommandsTest : public testing::ConfigFixture {};

// One command and the exact answer expected, with the way it was answered in front: value, error
// or text. The members are bare pointers, so any string they point into must live as long as the
// steps do.
struct Step {
    const char* command;
    const char* args;
    const char* expected;
};

// One database, the steps in order: each row depends on the ones before it.
TEST_F(ConfigCommandsTest, KeyLifecycleAnswersExactly)
{
    // The database starts with three keys, and each listing comes back ordered by key bytes: the
    // blank key first, then the Latin ones, then the Chinese one. The listing after the deletion
    // of theme also shows that the refused empty key left no row. The last row asks for theme once
    // more, so the two refused writes just before it are known to have stored nothing.
    const Step steps[] = {
        {"get_all_config", "{}",
         R"(value [{"key":"language","value":"zh-CN"},{"key":"sidebar_collapsed","value":"false"},{"key":"theme","value":"light"}])"},
        {"get_config", R"({"key":"theme"})", R"(value "light")"},
        {"get_config", R"({"key":"missing"})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'missing' 不存在"})"},
        // Keys are compared byte for byte.
        {"get_config", R"({"key":"Theme"})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'Theme' 不存在"})"},
        {"get_config", R"({"key":" theme"})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 ' theme' 不存在"})"},
        {"get_config", R"({"key":"theme "})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'theme ' 不存在"})"},
        {"set_config", R"({"key":"reminder_lead_minutes","value":"30"})", "value null"},
        {"get_config", R"({"key":"reminder_lead_minutes"})", R"(value "30")"},
        {"set_config", R"({"key":"reminder_lead_minutes","value":"45"})", "value null"},
        {"get_config", R"({"key":"reminder_lead_minutes"})", R"(value "45")"},
        {"delete_config", R"({"key":"reminder_lead_minutes"})", "value null"},
        {"get_config", R"({"key":"reminder_lead_minutes"})",
         R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'reminder_lead_minutes' 不存在"})"},
        {"delete_config", R"({"key":"reminder_lead_minutes"})",
         R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'reminder_lead_minutes' 不存在"})"},
        // Writing a deleted key makes it live again, listed once.
        {"set_config", R"({"key":"reminder_lead_minutes","value":"10"})", "value null"},
        {"get_all_config", "{}",
         R"(value [{"key":"language","value":"zh-CN"},{"key":"reminder_lead_minutes","value":"10"},{"key":"sidebar_collapsed","value":"false"},{"key":"theme","value":"light"}])"},
        // An empty value is a value; an empty key is refused and one of blanks is not.
        {"set_config", R"({"key":"reminder_enabled","value":""})", "value null"},
        {"get_config", R"({"key":"reminder_enabled"})", R"(value "")"},
        {"set_config", R"({"key":"","value":"x"})", R"(error {"code":"INVALID_INPUT","message":"参数无效: 配置键不能为空"})"},
        {"get_config", R"({"key":""})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 '' 不存在"})"},
        {"delete_config", R"({"key":""})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 '' 不存在"})"},
        {"set_config", R"({"key":" ","value":"blank key"})", "value null"},
        {"get_config", R"({"key":" "})", R"(value "blank key")"},
        // Hostile text is data, never SQL.
        {"set_config", R"({"key":"x'); DROP TABLE app_config; --","value":"' OR '1'='1"})", "value null"},
        {"get_config", R"({"key":"x'); DROP TABLE app_config; --"})", R"(value "' OR '1'='1")"},
        {"get_config", R"({"key":"%"})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 '%' 不存在"})"},
        {"set_config", R"({"key":"语言","value":"简体中文\n第二行"})", "value null"},
        {"get_config", R"({"key":"语言"})", R"(value "简体中文\n第二行")"},
        {"delete_config", R"({"key":"theme"})", "value null"},
        {"get_all_config", "{}",
         R"(value [{"key":" ","value":"blank key"},{"key":"language","value":"zh-CN"},{"key":"reminder_enabled","value":""},{"key":"reminder_lead_minutes","value":"10"},{"key":"sidebar_collapsed","value":"false"},{"key":"x'); DROP TABLE app_config; --","value":"' OR '1'='1"},{"key":"语言","value":"简体中文\n第二行"}])"},
        // Arguments of the wrong shape are refused by the shell's readers before any body runs.
        {"set_config", R"({"key":"theme"})",
         R"(text "invalid args `value` for command `set_config`: command set_config missing required key value")"},
        {"set_config", R"({"key":"theme","value":1})",
         R"(text "invalid args `value` for command `set_config`: invalid type: integer `1`, expected a string")"},
        {"get_config", R"({"key":null})",
         R"(text "invalid args `key` for command `get_config`: invalid type: null, expected a string")"},
        {"get_config", R"({"key":"theme"})", R"(error {"code":"NOT_FOUND","message":"未找到: 配置项 'theme' 不存在"})"},
    };
    for (const auto& step : steps) {
        // Several rows repeat a command, so the trace carries the arguments as well to tell which
        // step failed.
        SCOPED_TRACE(std::string(step.command) + " " + step.args);
        EXPECT_EQ(answer(step.command, step.args), step.expected);
    }
}

TEST_F(ConfigCommandsTest, KeysLongerThan256BytesAreRefusedAndNothingIsStored)
{
    // 256 bytes is the last length accepted and 257 the first refused, so the pair pins the limit
    // from both sides.
    const std::string longest(256, 'k');
    const std::string too_long(257, 'k');
    // 10 * 1024 * 1024 = 10485760, the length the refusal below has to report. The message gives
    // the length and not the key, so it stays short however long the key is.
    const std::string huge(10 * 1024 * 1024, 'k');
    EXPECT_EQ(answer("set_config", R"({"key":")" + longest + R"(","value":"v"})"), "value null");
    // Reading the key back shows that it was stored whole and not cut short.
    EXPECT_EQ(answer("get_config", R"({"key":")" + longest + R"("})"), R"(value "v")");
    EXPECT_EQ(answer("set_config", R"({"key":")" + too_long + R"(","value":"v"})"),
              R"(text "invalid args `key` for command `set_config`: invalid length 257, expected a string of at most 256 bytes")");
    EXPECT_EQ(answer("set_config", R"({"key":")" + huge + R"(","value":"v"})"),
              R"(text "invalid args `key` for command `set_config`: invalid length 10485760, expected a string of at most 256 bytes")");
    // 86 three-byte characters are 258 bytes: the cap counts bytes, as the database stores them.
    std::string wide;
    // 86 is the fewest that go over: 85 would be 255 bytes and fit. Counted as characters, 86
    // would be far below the limit and the key would be accepted.
    for (int i = 0; i < 86; ++i)
        wide += "键";
    EXPECT_EQ(answer("set_config", R"({"key":")" + wide + R"(","value":"v"})"),
              R"(text "invalid args `key` for command `set_config`: invalid length 258, expected a string of at most 256 bytes")");
    // Of the four keys tried, only the 256-byte one is listed, so the three refusals stored
    // nothing. It comes first because k sorts before the l of language.
    EXPECT_EQ(answer("get_all_config", "{}"),
              R"(value [{"key":")" + longest +
                  R"(","value":"v"},{"key":"language","value":"zh-CN"},{"key":"sidebar_collapsed","value":"false"},{"key":"theme","value":"light"}])");
}

TEST_F(ConfigCommandsTest, GreetAndSystemInfo)
{
    // A name of one blank is accepted and printed as it is, which gives the two spaces before the
    // exclamation mark. Only the empty name is refused by the command, and its message comes
    // without the prefix that the INVALID_INPUT answer of set_config has. A missing name never
    // reaches the command.
    const Step steps[] = {
        {"greet", R"({"name":"看台"})", R"(value "Hello, 看台! 这是来自看台原生核心的问候。")"},
        {"greet", R"({"name":" "})", R"(value "Hello,  ! 这是来自看台原生核心的问候。")"},
        {"greet", R"({"name":""})", R"(error {"code":"INVALID_INPUT","message":"名称不能为空"})"},
        {"greet", R"({})", R"(text "invalid args `name` for command `greet`: command greet missing required key name")"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " " + step.args);
        EXPECT_EQ(answer(step.command, step.args), step.expected);
    }
    // The platform names are written out, so this holds on 64-bit x86 Linux only. The directory is
    // put into the expected JSON as it stands, which works while the temporary path has no
    // character that JSON would escape.
    EXPECT_EQ(answer("get_system_info", "{}"),
              R"(value {"os":"linux","arch":"x86_64","app_version":")" + std::string(kAppVersion) + R"(","data_dir":")"
                  + temp.path().string() + R"("})");
}

TEST_F(ConfigCommandsTest, SystemInfoWithoutADataDirectoryOrWithNonUtf8Bytes)
{
    struct Case {
        std::filesystem::path dir;  // empty: the handle cannot resolve one
        const char* data_dir;
    };
    // No directory is answered with the word unknown, not with an error. In the second row each of
    // the two invalid bytes becomes its own replacement character, three bytes in UTF-8, while the
    // rest of the path is left alone. Without the replacement the path could not be written as
    // JSON.
    const Case cases[] = {
        {{}, "unknown"},
        {"/home/fan/\xff\xfe/com.terrace.app", "/home/fan/\xEF\xBF\xBD\xEF\xBF\xBD/com.terrace.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data_dir);
        // Each case needs its own application and dispatcher because the directory is given when
        // the application is built; the fixture's own has a real one.
        testing::FakeApp bare(nullptr, c.dir);
        Dispatcher commands(bare);
        register_config_commands(commands);
        const auto answers = call(commands, "get_system_info", "{}");
        // Checked before the first answer is used, as indexing an empty list would be undefined.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(to_wire_text(answers[0].json), R"({"os":"linux","arch":"x86_64","app_version":")" + std::string(kAppVersion)
                                                     + R"(","data_dir":")" + c.data_dir + R"("})");
    }
}

TEST_F(ConfigCommandsTest, APoisonedLockFailsTheConfigurationCommandsOnly)
{
    // Done before any step, so the commands that need the database meet the poisoned lock and the
    // others show that they do not take it.
    poison_lock();
    // A named string, because the steps keep only its c_str() pointer and a temporary would be
    // gone before the loop runs.
    const std::string poisoned = R"(error {"code":"INTERNAL","message":"poisoned lock: another task failed inside"})";
    // set_config appears with an ordinary key and with football_data_token, so that both are known
    // to fail alike. greet is the contrast: it answers as usual.
    const Step steps[] = {
        {"get_all_config", "{}", poisoned.c_str()},
        {"get_config", R"({"key":"theme"})", poisoned.c_str()},
        {"set_config", R"({"key":"theme","value":"dark"})", poisoned.c_str()},
        {"set_config", R"({"key":"football_data_token","value":"tok"})", poisoned.c_str()},
        {"delete_config", R"({"key":"theme"})", poisoned.c_str()},
        {"greet", R"({"name":"x"})", R"(value "Hello, x! 这是来自看台原生核心的问候。")"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " " + step.args);
        EXPECT_EQ(answer(step.command, step.args), step.expected);
    }
    // rfind with position 0 can match only at the start, so this is a prefix test. The version and
    // directory that follow are checked in the test for system info.
    EXPECT_EQ(answer("get_system_info", "{}").rfind(R"(value {"os":"linux")", 0), 0u);
}

TEST_F(ConfigCommandsTest, RegisteredThroughTheCommandTable)
{
    // A separate dispatcher is filled by the application's full registration, so the test fails if
    // one of these commands is missing there, whatever the fixture registers for itself.
    testing::FakeApp bare;
    Dispatcher all(bare);
    register_all_commands(all);
    for (const char* name : {"greet", "get_system_info", "get_all_config", "get_config", "set_config", "delete_config"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(all.has(name));
    }
}

} // namespace
} // namespace terrace
