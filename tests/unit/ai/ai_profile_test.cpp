// The AI profile: reading rules, provider normalisation, the stored text, the status the page sees
// and the exported document.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "ai/ai_profile.h"

namespace terrace {
namespace {

TEST(AiProfileTest, ReadsObjectAndArrayFormsAndRefusesEverythingElse)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* provider = "";
        std::optional<std::string> base_url = std::nullopt;
        const char* model = "";
        const char* api_key = "";
    };
    const Case cases[] = {
        {R"({"provider":"p","baseUrl":"u","model":"m","apiKey":"k"})", true, "p", "u", "m", "k"},
        {R"({"apiKey":"k","model":"m","provider":"p"})", true, "p", std::nullopt, "m", "k"},
        {R"({"provider":"p","baseUrl":null,"model":"m","extra":[1,2]})", true, "p", std::nullopt, "m", ""},
        {R"(["p","u","m","k"])", true, "p", "u", "m", "k"},
        {R"(["p",null,"m"])", true, "p", std::nullopt, "m", ""},
        {R"(["p",null])", false},
        {R"(["p",null,"m","k","x"])", false},
        {R"({"model":"m"})", false},
        {R"({"provider":"p"})", false},
        {R"({"provider":1,"model":"m"})", false},
        {R"({"provider":"p","model":"m","apiKey":null})", false},
        {R"({"provider":"p","model":"m","baseUrl":5})", false},
        {R"({"provider":null,"model":"m"})", false},
        {R"(["p",null,"m",null])", false},
        {R"([1,null,"m"])", false},
        {R"("p")", false},
        {"null", false},
        {"true", false},
        {"3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.accepted) {
            EXPECT_THROW(ai_profile_from_value(nlohmann::json::parse(c.text)), AiProfileReadError);
            continue;
        }
        const AiProfile profile = ai_profile_from_value(nlohmann::json::parse(c.text));
        EXPECT_EQ(profile.provider, c.provider);
        EXPECT_EQ(profile.base_url, c.base_url);
        EXPECT_EQ(profile.model, c.model);
        EXPECT_EQ(profile.api_key, c.api_key);
    }
}

TEST(AiProfileTest, TextsWithARepeatedMemberOrTrailingDataAreRefused)
{
    EXPECT_THROW(parse_ai_profile(R"({"provider":"p","model":"m","model":"n"})"), AiProfileReadError);
    EXPECT_THROW(parse_ai_profile(R"({"provider":"p","model":"m","x":{"a":1,"a":2}})"), AiProfileReadError);
    EXPECT_THROW(parse_ai_profile(R"({"provider":"p","model":"m"} x)"), AiProfileReadError);
    EXPECT_EQ(parse_ai_profile(R"({"provider":"p","model":"m","x":{"model":1}})").model, "m");
}

TEST(AiProfileTest, NormalisesTheProvider)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"anthropic", "anthropic"},       {"claude", "anthropic"},          {"claude_code", "anthropic"},
        {" Claude-Code\t", "anthropic"},  {"\u3000ANTHROPIC\u3000", "anthropic"},
        {"claude code", "openai_compatible"}, {"claude-3", "openai_compatible"}, {"", "openai_compatible"},
        {"openai", "openai_compatible"},  {"ＣＬＡＵＤＥ", "openai_compatible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(normalize_provider(c.input), c.expected);
    }
}

TEST(AiProfileTest, StoredTextCountsAsConfiguredOnlyWithModelAndKey)
{
    struct Case {
        const char* stored;
        bool configured;
    };
    const Case cases[] = {
        {R"({"provider":"claude","baseUrl":null,"model":"m","apiKey":"k"})", true},
        {"  \n" R"(["x",null,"m","k"])" "\t", true},
        {"", false},
        {"   \u3000", false},
        {"not json", false},
        {R"({"provider":"p","baseUrl":null,"model":"m","apiKey":"  "})", false},
        {R"({"provider":"p","baseUrl":null,"model":" ","apiKey":"k"})", false},
        {R"({"provider":"p","baseUrl":null,"model":"m"})", false},
        {R"({"provider":"p","model":"m","apiKey":"k","apiKey":"k"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(profile_from_stored_text(c.stored).has_value(), c.configured);
    }
    // Only the provider is normalised; the rest is returned as stored.
    const auto loaded = profile_from_stored_text(R"({"provider":" Claude ","baseUrl":" u/ ","model":" m ","apiKey":" k "})");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->provider, "anthropic");
    EXPECT_EQ(loaded->base_url, " u/ ");
    EXPECT_EQ(loaded->model, " m ");
    EXPECT_EQ(loaded->api_key, " k ");
}

TEST(AiProfileTest, CleansTheInputInTheRightOrder)
{
    struct Case {
        AiProfile input;
        const char* error;  // the InvalidInput detail, or empty when accepted
        std::optional<std::string> base_url = std::nullopt;
    };
    const Case cases[] = {
        {{"Claude", " https://h/v1/// ", " m ", " k "}, "", "https://h/v1"},
        {{"x", " // ", "m", "k"}, "", std::nullopt},
        {{"x", std::nullopt, "m", "k"}, "", std::nullopt},
        {{"x", "https://h", " ", " "}, "模型名不能为空"},
        {{"x", "https://h", "m", "\u3000"}, "API Key 不能为空"},
        {{"x", "https://h", "m", ""}, "API Key 不能为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.model + "|" + c.input.api_key);
        try {
            const AiProfile cleaned = clean_profile_input(c.input);
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(cleaned.base_url, c.base_url);
            EXPECT_EQ(cleaned.model, "m");
            EXPECT_EQ(cleaned.api_key, "k");
        } catch (const AppError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::InvalidInput);
            EXPECT_EQ(error.detail(), c.error);
        }
    }
}

TEST(AiProfileTest, StoredTextIsCompactInDeclaredOrderAndReadsBackUnchanged)
{
    const AiProfile profile = clean_profile_input({"Claude", " https://h/ ", " 模型 ", " sk-\"1\" "});
    const std::string stored = stored_profile_text(profile);
    EXPECT_EQ(stored, R"({"provider":"anthropic","baseUrl":"https://h","model":"模型","apiKey":"sk-\"1\""})");
    const auto loaded = profile_from_stored_text(stored);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(stored_profile_text(*loaded), stored);
    EXPECT_EQ(stored_profile_text({"openai_compatible", std::nullopt, "m", "k"}),
              R"({"provider":"openai_compatible","baseUrl":null,"model":"m","apiKey":"k"})");
}

TEST(AiProfileTest, StatusNeverCarriesTheKey)
{
    EXPECT_EQ(ai_config_status(std::nullopt).dump(),
              R"({"configured":false,"provider":"openai_compatible","baseUrl":null,"model":""})");
    const auto status = ai_config_status(AiProfile{"anthropic", "https://h", "模型", "sk-secret"}).dump();
    EXPECT_EQ(status, R"({"configured":true,"provider":"anthropic","baseUrl":"https://h","model":"模型"})");
}

TEST(AiProfileTest, ExportsTheDocumentInByteOrderWithTwoBlankIndentation)
{
    EXPECT_EQ(export_document({"anthropic", std::nullopt, "claude-x", "sk-\"a\"\n"}),
              "{\n"
              "  \"data\": {\n"
              "    \"apiKey\": \"sk-\\\"a\\\"\\n\",\n"
              "    \"baseURL\": null,\n"
              "    \"model\": \"claude-x\",\n"
              "    \"name\": \"看台 Terrace\",\n"
              "    \"provider\": \"anthropic\"\n"
              "  },\n"
              "  \"kind\": \"ai.profile\",\n"
              "  \"v\": 1\n"
              "}");
    EXPECT_EQ(export_document({"openai_compatible", "https://h/v1", "通义", "k"}),
              "{\n"
              "  \"data\": {\n"
              "    \"apiKey\": \"k\",\n"
              "    \"baseURL\": \"https://h/v1\",\n"
              "    \"model\": \"通义\",\n"
              "    \"name\": \"看台 Terrace\",\n"
              "    \"provider\": \"openai_compatible\"\n"
              "  },\n"
              "  \"kind\": \"ai.profile\",\n"
              "  \"v\": 1\n"
              "}");
}

TEST(AiProfileTest, RequireGivesTheProfileOrTheGivenError)
{
    const AiProfile profile{"anthropic", std::nullopt, "m", "k"};
    EXPECT_EQ(require_ai_profile(profile, AppError::ai_not_configured()).model, "m");
    try {
        require_ai_profile(std::nullopt, AppError::ai_not_configured());
        ADD_FAILURE();
    } catch (const AppError& error) {
        EXPECT_STREQ(error.code(), "AI_NOT_CONFIGURED");
    }
}

} // namespace
} // namespace terrace
