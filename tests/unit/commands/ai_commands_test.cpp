// The AI commands through the dispatcher on a real app.db with an in-memory secret store, with a
// loopback stand-in playing the model service.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/ai.h"
#include "config_fixture.h"
#include "http_stand_in.h"
#include "base/logger.h"
#include "recording_responder.h"
#include "ai/ai_assistant.h"
#include "predict/analysis.h"
#include "store/config_store.h"

namespace terrace {
namespace {

using testing::HttpStandIn;
using testing::ScriptedAnswer;

constexpr const char* kChatPath = "/v1/chat/completions";

ScriptedAnswer openai_answer(const std::string& text)
{
    ScriptedAnswer answer;
    answer.body = nlohmann::json{{"choices", {{{"message", {{"content", text}}}}}}}.dump();
    return answer;
}

struct Step {
    const char* command;
    const char* args;
    const char* expected;
};

class AiCommandsTest : public testing::ConfigFixture {
protected:
    AiCommandsTest()
    {
        register_ai_commands(dispatcher, std::chrono::milliseconds(2000));
        stand_in.script(kChatPath, openai_answer("  模型在听  "));
    }


    // Saves a working profile pointing at the stand-in.
    void save_profile(const std::string& key = "sk-saved-1")
    {
        const nlohmann::json input = {{"input", {{"provider", "openai"}, {"baseUrl", stand_in.base_url()},
                                                 {"model", "m-saved"}, {"apiKey", key}}}};
        ASSERT_TRUE(answer("save_ai_config", input.dump()).starts_with("value "));
    }

    // The prompt the stand-in received in its last request.
    std::string last_prompt()
    {
        const auto requests = stand_in.requests();
        if (requests.empty())
            return "<no request>";
        return nlohmann::json::parse(requests.back().body)["messages"][1]["content"].get<std::string>();
    }

    void add_match(std::int64_t id, const std::string& kickoff, const std::string& stage, const std::string& home,
                   const std::string& away, const std::string& score_sql, const std::string& status)
    {
        exec("INSERT INTO matches (id, utc_kickoff, stage, group_name, home, away, home_score, away_score, status) "
             "VALUES (" + std::to_string(id) + ", '" + kickoff + "', '" + stage + "', 'A', '" + home + "', '" + away +
             "', " + score_sql + ", '" + status + "')");
    }

    HttpStandIn stand_in;
};

TEST_F(AiCommandsTest, ProfileLifecycleAnswersExactlyAndNeverShowsTheKey)
{
    const std::string saved = R"({"provider":"anthropic","baseUrl":"https://h/v1","model":"claude-x","apiKey":"sk-ant-1"})";
    const Step steps[] = {
        {"get_ai_config", "{}", R"(value {"configured":false,"provider":"openai_compatible","baseUrl":null,"model":""})"},
        {"export_ai_config", "{}",
         R"(error {"code":"AI_NOT_CONFIGURED","message":"尚未配置 AI 模型，请先在「AI 分析」页配置模型与 API Key"})"},
        {"save_ai_config", R"({"input":{"provider":" Claude ","baseUrl":" https://h/v1// ","model":" claude-x ","apiKey":" sk-ant-1 "}})",
         R"(value {"configured":true,"provider":"anthropic","baseUrl":"https://h/v1","model":"claude-x"})"},
        {"get_ai_config", "{}", R"(value {"configured":true,"provider":"anthropic","baseUrl":"https://h/v1","model":"claude-x"})"},
        {"export_ai_config", "{}",
         R"(value "{\n  \"data\": {\n    \"apiKey\": \"sk-ant-1\",\n    \"baseURL\": \"https://h/v1\",\n    \"model\": \"claude-x\",\n    \"name\": \"看台 Terrace\",\n    \"provider\": \"anthropic\"\n  },\n  \"kind\": \"ai.profile\",\n  \"v\": 1\n}")"},
        // Positional input; three elements read as a missing key.
        {"save_ai_config", R"({"input":["openai",null,"gpt","sk-2"]})",
         R"(value {"configured":true,"provider":"openai_compatible","baseUrl":null,"model":"gpt"})"},
        {"save_ai_config", R"({"input":["openai",null,"gpt"]})",
         R"(error {"code":"INVALID_INPUT","message":"参数无效: API Key 不能为空"})"},
        {"save_ai_config", R"({"input":{"provider":"x","model":" ","apiKey":""}})",
         R"(error {"code":"INVALID_INPUT","message":"参数无效: 模型名不能为空"})"},
        {"save_ai_config", R"({"input":{"provider":"x","baseUrl":" // ","model":"m","apiKey":"k"}})",
         R"(value {"configured":true,"provider":"openai_compatible","baseUrl":null,"model":"m"})"},
        {"clear_ai_config", "{}", "value null"},
        {"get_ai_config", "{}", R"(value {"configured":false,"provider":"openai_compatible","baseUrl":null,"model":""})"},
        {"export_ai_config", "{}",
         R"(error {"code":"AI_NOT_CONFIGURED","message":"尚未配置 AI 模型，请先在「AI 分析」页配置模型与 API Key"})"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " " + step.args);
        const std::string got = answer(step.command, step.args);
        EXPECT_EQ(got, step.expected);
        if (std::string(step.command) != "export_ai_config") {
            EXPECT_EQ(got.find("sk-"), std::string::npos);
        }
    }
    // The stored text lives in the secret store; the row keeps an empty value.
    EXPECT_EQ(scalar("SELECT value FROM app_config WHERE key = 'ai_profile'"), "");

    answer("save_ai_config", R"({"input":{"provider":"claude","baseUrl":"https://h/v1","model":"claude-x","apiKey":"sk-ant-1"}})");
    EXPECT_EQ(secrets->items()[kAiProfileKey], saved);
    EXPECT_EQ(scalar("SELECT value FROM app_config WHERE key = 'ai_profile'"), "");
}

TEST_F(AiCommandsTest, IllShapedInputIsRefusedByTheShellAndNothingIsStored)
{
    save_profile();
    const std::string before = secrets->items()[kAiProfileKey];
    for (const char* args : {R"({})", R"({"input":null})", R"({"input":"p"})", R"({"input":["p",null]})",
                             R"({"input":{"provider":1,"model":"m","apiKey":"sk-leak"}})",
                             R"({"input":{"provider":"p","model":"m","apiKey":null}})"}) {
        SCOPED_TRACE(args);
        for (const char* command : {"save_ai_config", "test_ai_config"}) {
            const std::string got = answer(command, args);
            EXPECT_TRUE(got.starts_with("text \"invalid args `input` for command `" + std::string(command) + "`"))
                << got;
            EXPECT_EQ(got.find("sk-leak"), std::string::npos);
        }
    }
    EXPECT_EQ(secrets->items()[kAiProfileKey], before);
    EXPECT_TRUE(stand_in.requests().empty());
}

TEST_F(AiCommandsTest, BlankUnreadableOrDeletedProfilesAreNotConfigured)
{
    const char* not_configured = R"(value {"configured":false,"provider":"openai_compatible","baseUrl":null,"model":""})";
    for (const char* stored : {"", "  \n ", "{not json", R"({"provider":"anthropic","model":"m","apiKey":" "})",
                               R"({"provider":"anthropic","model":"","apiKey":"k"})", R"(["a",null,"m","k","x"])"}) {
        SCOPED_TRACE(stored);
        set_config_value(state(), kAiProfileKey, stored);
        EXPECT_EQ(answer("get_ai_config", "{}"), not_configured);
        EXPECT_EQ(answer("ai_ask", R"({"question":"两队状态？"})"),
                  R"(error {"code":"AI_NOT_CONFIGURED","message":"尚未配置 AI 模型，请先在「AI 分析」页配置模型与 API Key"})");
    }
    set_config_value(state(), kAiProfileKey, R"({"provider":" CLAUDE-code ","model":"m","apiKey":"k"})");
    EXPECT_EQ(answer("get_ai_config", "{}"),
              R"(value {"configured":true,"provider":"anthropic","baseUrl":null,"model":"m"})");
    ASSERT_TRUE(delete_config_value(state(), kAiProfileKey));
    EXPECT_EQ(answer("get_ai_config", "{}"), not_configured);
    // A read that fails (here a poisoned lock) also means not configured, without an error.
    set_config_value(state(), kAiProfileKey, R"({"provider":"x","model":"m","apiKey":"k"})");
    poison_lock();
    EXPECT_EQ(answer("get_ai_config", "{}"), not_configured);
    EXPECT_TRUE(stand_in.requests().empty());
}

TEST_F(AiCommandsTest, AFailedStoreWriteKeepsThePreviousProfile)
{
    save_profile();
    secrets->set_available(false);
    const std::string saved = answer("save_ai_config", R"({"input":["openai",null,"other","sk-new"]})");
    EXPECT_TRUE(saved.starts_with("error {\"code\":\"INTERNAL\"")) << saved;
    EXPECT_TRUE(answer("clear_ai_config", "{}").starts_with("error ")) << saved;
    secrets->set_available(true);
    EXPECT_EQ(answer("get_ai_config", "{}"),
              R"(value {"configured":true,"provider":"openai_compatible","baseUrl":")" + stand_in.base_url() +
                  R"(","model":"m-saved"})");
}

TEST_F(AiCommandsTest, ConnectionTestBorrowsOnlyTheSavedKey)
{
    save_profile("sk-saved-1");
    HttpStandIn other;
    other.script("/api/chat/completions", openai_answer("  " + std::string(100, 'x') + "\n"));
    const nlohmann::json args = {{"input", {{"provider", "openai"}, {"baseUrl", other.base_url() + "/api"},
                                            {"model", " m-input "}, {"apiKey", "  "}}}};
    EXPECT_EQ(answer("test_ai_config", args.dump()),
              R"(value {"model":" m-input ","replyPreview":")" + std::string(60, 'x') + R"("})");
    const auto requests = other.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer sk-saved-1");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["model"], " m-input ");
    EXPECT_EQ(body["max_tokens"], 64);
    EXPECT_EQ(body["messages"][1]["content"], "回一句话证明你在听（中文，不超过 15 字）。");
    EXPECT_TRUE(stand_in.requests().empty());
    // A successful test stores nothing.
    EXPECT_EQ(answer("get_ai_config", "{}"),
              R"(value {"configured":true,"provider":"openai_compatible","baseUrl":")" + stand_in.base_url() +
                  R"(","model":"m-saved"})");
}

TEST_F(AiCommandsTest, ConnectionTestChecksModelThenKey)
{
    struct Case {
        const char* args;
        const char* expected;
    };
    const std::string base = stand_in.base_url();
    const Case cases[] = {
        {R"({"input":["openai",null," ",""]})", R"(error {"code":"INVALID_INPUT","message":"参数无效: 模型名不能为空"})"},
        {R"({"input":["openai",null,"m"]})", R"(error {"code":"INVALID_INPUT","message":"参数无效: API Key 不能为空"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(answer("test_ai_config", c.args), c.expected);
    }
    // A short answer comes back whole.
    const nlohmann::json args = {{"input", {"openai", base, "m", "sk-t"}}};
    EXPECT_EQ(answer("test_ai_config", args.dump()), R"(value {"model":"m","replyPreview":"模型在听"})");
    EXPECT_EQ(stand_in.requests().size(), 1u);
}

TEST_F(AiCommandsTest, BettingQuestionsAreRefusedBeforeAnythingElse)
{
    const std::string refusal = std::string("value \"") + kAiRefusalText + "\"";
    // Without a profile, and with one: the refusal wins and no request is sent.
    EXPECT_EQ(answer("ai_ask", R"({"question":"  这场赔率多少？ "})"), refusal);
    EXPECT_EQ(answer("ai_ask", R"({"question":"  \u3000 "})"),
              R"(error {"code":"INVALID_INPUT","message":"参数无效: 问题不能为空"})");
    save_profile();
    EXPECT_EQ(answer("ai_ask", R"({"question":"下注","matchId":1})"), refusal);
    EXPECT_EQ(answer("ai_ask", R"({"question":"世界杯外围赛表现如何"})"), refusal);
    EXPECT_TRUE(stand_in.requests().empty());
    EXPECT_EQ(answer("ai_ask", R"({"question":"赔 率"})"), R"(value "模型在听")");
    EXPECT_EQ(stand_in.requests().size(), 1u);
}

TEST_F(AiCommandsTest, QuestionsWithoutAMatchGoOutAlone)
{
    save_profile();
    for (const char* args : {R"({"question":"  两队近期状态如何？\n"})", R"({"question":"两队近期状态如何？","matchId":null})",
                             R"({"question":"两队近期状态如何？","matchId":999})"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(answer("ai_ask", args), R"(value "模型在听")");
        EXPECT_EQ(last_prompt(), "两队近期状态如何？");
        EXPECT_EQ(nlohmann::json::parse(stand_in.requests().back().body)["max_tokens"], 1024);
    }
}

TEST_F(AiCommandsTest, AMatchQuestionCarriesTheAnalysis)
{
    save_profile();
    add_match(1, "2026-06-11T19:00:00Z", "group", "ARG", "MEX", "2, 0", "FINISHED");
    add_match(2, "2026-06-15T19:00:00Z", "group", "JPN", "ARG", "1, 3", "FINISHED");
    add_match(3, "2026-07-19T19:00:00Z", "final", "ARG", "JPN", "NULL, NULL", "SCHEDULED");

    EXPECT_EQ(answer("ai_ask", R"({"question":" 这场的看点在哪？ ","matchId":3})"), R"(value "模型在听")");
    const std::string prompt = last_prompt();
    const MatchAnalysis analysis = build_match_analysis(state().db, 3);
    EXPECT_TRUE(prompt.starts_with("【本场数据（看台用统计模型算得，是你唯一可引用的事实来源）】\n{\n  \"主队\": \"阿根廷\",\n"))
        << prompt;
    const std::vector<std::string> pieces = {
             "\"阶段\": \"决赛\"",
             "\"主胜\": " + std::to_string(analysis.probabilities.home_win) + ",",
             "\"赛前实力评分Elo\": {\n    \"主队\": " + std::to_string(analysis.home_elo) + ",\n    \"客队\": " +
                 std::to_string(analysis.away_elo) + "\n  }",
             "\"近期战绩概览\": {\n    \"主队\": \"" + analysis.home_form + "\"",
             "\"主队\": [\n      \"胜 3-1 日本\",\n      \"胜 2-0 墨西哥\"\n    ]",
             "\"指标\": \"" + analysis.comparisons.at(0).label + "\"",
             "\n\n【用户问题】\n这场的看点在哪？\n\n请只依据上面的数据作答",
    };
    for (const std::string& piece : pieces) {
        EXPECT_NE(prompt.find(piece), std::string::npos) << piece << "\n" << prompt;
    }
    EXPECT_TRUE(prompt.ends_with("仍不得给出任何投注/竞猜建议。"));
}

TEST_F(AiCommandsTest, TheModelServicesErrorsPassThroughUnchanged)
{
    save_profile();
    ScriptedAnswer denied;
    denied.status = 401;
    denied.body = R"({"error":"invalid api key"})";
    stand_in.script(kChatPath, denied);
    EXPECT_EQ(answer("ai_ask", R"({"question":"两队状态？"})"),
              R"(error {"code":"INTERNAL","message":"AI 接口返回 401 Unauthorized（请检查 API Key / 模型名 / 接口地址）：{\"error\":\"invalid api key\"}"})");
}

TEST_F(AiCommandsTest, TheKeyNeverReachesTheLog)
{
    const auto log_file = temp.path() / "terrace.log";
    log::open_file(log_file);
    save_profile("sk-never-logged");
    ScriptedAnswer denied;
    denied.status = 401;
    stand_in.script(kChatPath, denied);
    answer("ai_ask", R"({"question":"两队状态？"})");
    answer("test_ai_config", R"({"input":["openai",null,"m","sk-never-logged\r\nX: y"]})");
    secrets->set_available(false);
    answer("get_ai_config", "{}");
    answer("save_ai_config", R"({"input":["openai",null,"m","sk-never-logged"]})");
    log::open_file(std::nullopt);

    std::ifstream in(log_file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str().find("sk-never-logged"), std::string::npos) << content.str();
}

} // namespace
} // namespace terrace
