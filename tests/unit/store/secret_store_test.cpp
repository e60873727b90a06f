// The secret-bearing settings with an in-memory secret store: values live in the store, rows stay
// blank, legacy rows move over on the next write, and an unavailable store never costs a secret.

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "config_fixture.h"
#include "base/logger.h"
#include "recording_responder.h"
#include "store/config_store.h"

namespace terrace {
namespace {

using testing::call;

class SecretStoreTest : public testing::ConfigFixture {
protected:
    std::string wire(const std::string& command, const std::string& args)
    {
        const auto answers = call(dispatcher, command, args);
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? "none" : to_wire_text(answers[0].json);
    }
    std::optional<std::string> row_value(const std::string& key)
    {
        return scalar("SELECT value FROM app_config WHERE key = '" + key + "'");
    }
};

TEST_F(SecretStoreTest, SecretValuesLiveInTheSecretStoreAndTheRowStaysBlank)
{
    struct Case {
        const char* key;
        const char* args;
        const char* value;  // as JSON text
    };
    const Case cases[] = {
        {"football_data_token", R"({"key":"football_data_token","value":"fd-0123456789abcdef"})", R"("fd-0123456789abcdef")"},
        {"ai_profile", R"({"key":"ai_profile","value":"{\"apiKey\":\"sk-secret\",\"model\":\"m\"}"})",
         R"("{\"apiKey\":\"sk-secret\",\"model\":\"m\"}")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(wire("set_config", c.args), "null");
        EXPECT_EQ(row_value(c.key), "");
        EXPECT_EQ(scalar(std::string("SELECT coalesce(deleted_at, 'live') FROM app_config WHERE key = '") + c.key + "'"),
                  "live");
        EXPECT_EQ(wire("get_config", std::string(R"({"key":")") + c.key + R"("})"), c.value);
        EXPECT_EQ(nlohmann::json::parse(c.value), secrets->items().at(c.key));
    }
    EXPECT_EQ(wire("get_all_config", "{}"),
              R"([{"key":"ai_profile","value":"{\"apiKey\":\"sk-secret\",\"model\":\"m\"}"},)"
              R"({"key":"football_data_token","value":"fd-0123456789abcdef"},{"key":"language","value":"zh-CN"},)"
              R"({"key":"sidebar_collapsed","value":"false"},{"key":"theme","value":"light"}])");
}

TEST_F(SecretStoreTest, OrdinaryKeysNeverTouchTheSecretStore)
{
    set_config_value(state(), "reminder_enabled", "false");
    EXPECT_EQ(get_config_value(state(), "reminder_enabled"), "false");
    list_config_values(state());
    EXPECT_TRUE(delete_config_value(state(), "reminder_enabled"));
    // A secret key without a live row needs no lookup either.
    EXPECT_EQ(get_config_value(state(), "football_data_token"), std::nullopt);
    EXPECT_EQ(secrets->calls(), 0);
}

TEST_F(SecretStoreTest, ALegacyClearTextRowIsReadAndMovedOnTheNextWrite)
{
    exec("INSERT INTO app_config (key, value) VALUES ('football_data_token', 'legacy-token')");
    EXPECT_EQ(get_config_value(state(), "football_data_token"), "legacy-token");
    EXPECT_EQ(wire("get_all_config", "{}").find(R"({"key":"football_data_token","value":"legacy-token"})") != std::string::npos,
              true);
    // Reading alone moves nothing.
    EXPECT_EQ(row_value("football_data_token"), "legacy-token");

    set_config_value(state(), "football_data_token", "new-token");
    EXPECT_EQ(row_value("football_data_token"), "");
    EXPECT_EQ(secrets->items().at("football_data_token"), "new-token");
    EXPECT_EQ(get_config_value(state(), "football_data_token"), "new-token");
}

TEST_F(SecretStoreTest, ClearingOrDeletingRemovesTheItem)
{
    // An empty value removes the item; the blank row reads as the empty text ("no token").
    set_config_value(state(), "football_data_token", "tok");
    set_config_value(state(), "football_data_token", "");
    EXPECT_EQ(secrets->items().count("football_data_token"), 0u);
    EXPECT_EQ(wire("get_config", R"({"key":"football_data_token"})"), R"("")");

    // Deleting removes the item and blanks a legacy clear-text row too.
    exec("UPDATE app_config SET value = 'legacy-key' WHERE key = 'football_data_token'");
    set_config_value(state(), "ai_profile", "{\"apiKey\":\"sk\"}");
    EXPECT_EQ(wire("delete_config", R"({"key":"ai_profile"})"), "null");
    EXPECT_EQ(wire("delete_config", R"({"key":"football_data_token"})"), "null");
    EXPECT_TRUE(secrets->items().empty());
    EXPECT_EQ(row_value("football_data_token"), "");
    EXPECT_EQ(wire("get_config", R"({"key":"ai_profile"})"),
              R"({"code":"NOT_FOUND","message":"未找到: 配置项 'ai_profile' 不存在"})");
    EXPECT_EQ(wire("delete_config", R"({"key":"ai_profile"})"),
              R"({"code":"NOT_FOUND","message":"未找到: 配置项 'ai_profile' 不存在"})");
}

TEST_F(SecretStoreTest, AnUnavailableStoreRefusesWritesAndReadsFallBackToTheRow)
{
    const auto log_file = temp.path() / "Terrace.log";
    log::open_file(log_file);
    exec("INSERT INTO app_config (key, value, created_at, updated_at) "
         "VALUES ('football_data_token', 'legacy-token', '2026-01-01 08:00:00', '2026-01-01 08:00:00')");
    secrets->set_available(false);

    struct Case {
        const char* args;
    };
    const Case cases[] = {
        {R"({"key":"football_data_token","value":"fresh-secret-value"})"},
        {R"({"key":"football_data_token","value":""})"},
        {R"({"key":"ai_profile","value":"{\"apiKey\":\"sk-fresh-secret\"}"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(wire("set_config", c.args),
                  nlohmann::json({{"code", "INTERNAL"}, {"message", kSecretStoreUnavailableText}}).dump());
    }
    // Nothing was written: the row keeps its value and stamps, and no row appeared for ai_profile.
    EXPECT_EQ(scalar("SELECT value || '|' || updated_at FROM app_config WHERE key = 'football_data_token'"),
              "legacy-token|2026-01-01 08:00:00");
    EXPECT_EQ(row_value("ai_profile"), std::nullopt);
    // Reads use the row and warn without the value.
    EXPECT_EQ(wire("get_config", R"({"key":"football_data_token"})"), R"("legacy-token")");
    // Deleting still works: a deleted key never reads the item again, and the clear text goes.
    EXPECT_EQ(wire("delete_config", R"({"key":"football_data_token"})"), "null");
    EXPECT_EQ(scalar("SELECT value || '|' || (deleted_at IS NOT NULL) FROM app_config WHERE key = 'football_data_token'"),
              "|1");
    log::open_file(std::nullopt);

    std::ifstream in(log_file);
    const std::string log_text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log_text.find("[terrace_lib][WARN] 系统密钥环不可用，配置项 'football_data_token' 改用数据库中的值: "
                            "Could not connect: No such file or directory"),
              std::string::npos)
        << log_text;
    EXPECT_NE(log_text.find("[terrace_lib][WARN] 系统密钥环不可用，配置项 'ai_profile' 未保存: "
                            "Could not connect: No such file or directory"),
              std::string::npos)
        << log_text;
    EXPECT_NE(log_text.find("[terrace_lib][WARN] 系统密钥环不可用，配置项 'football_data_token' 的密钥未能移除: "
                            "Could not connect: No such file or directory"),
              std::string::npos)
        << log_text;
    for (const char* secret : {"legacy-token", "fresh-secret-value", "sk-fresh-secret"})
        EXPECT_EQ(log_text.find(secret), std::string::npos) << secret;
}

TEST_F(SecretStoreTest, TheDatabaseLockIsFreeWhileTheSecretStoreIsCalled)
{
    int checks = 0;
    secrets->set_before_call([&] {
        ++checks;
        // Another thread must be able to take the lock now; if this thread held it, that thread
        // would wait. It is detached so that a failure here is reported rather than deadlocking.
        auto taken = std::make_shared<std::promise<void>>();
        auto future = taken->get_future();
        std::thread([taken, &db = state().db] {
            db.poisoned();
            taken->set_value();
        }).detach();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the database lock was held during a secret-store call";
    });
    set_config_value(state(), "football_data_token", "tok");
    get_config_value(state(), "football_data_token");
    list_config_values(state());
    set_config_value(state(), "football_data_token", "");
    delete_config_value(state(), "football_data_token");
    EXPECT_EQ(checks, 5);
}

} // namespace
} // namespace terrace
