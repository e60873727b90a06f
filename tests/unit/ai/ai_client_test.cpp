// The AI chat client against a loopback stand-in playing both services: URLs, request bytes,
// answers, error texts and time-outs.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "base/endpoints.h"
#include "http_stand_in.h"
#include "ai/ai_client.h"
#include "net/lenient_json.h"

namespace terrace {
namespace {

using testing::HttpStandIn;
using testing::ScriptedAnswer;

constexpr std::chrono::milliseconds kShortTimeout{400};

// Model and key have defaults so that a case names just what it varies. The base URL has none,
// because std::nullopt is a case of its own: the provider's default address.
AiProfile profile(std::string provider, std::optional<std::string> base_url, std::string model = "m-1",
                  std::string key = "sk-test")
{
    return {std::move(provider), std::move(base_url), std::move(model), std::move(key)};
}

// Delay, stall and extra headers keep the defaults of ScriptedAnswer; a test that needs them sets
// the fields on the returned value before scripting it.
ScriptedAnswer scripted(int status, std::string body, std::string content_type = "application/json")
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.content_type = std::move(content_type);
    return answer;
}

std::string header(const testing::RecordedRequest& request, const std::string& name)
{
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? "<none>" : found->second;
}

// Runs `body` and returns the AppError it throws; fails the test when nothing is thrown.
template <class Body>
AppError error_of(Body&& body)
{
    // Another exception type is not caught here and leaves the helper, so a failure that was not
    // turned into an AppError does not pass for one.
    try {
        body();
    } catch (const AppError& error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so a value is still needed; the
    // blank error lets the caller's own checks run on.
    ADD_FAILURE() << "no AppError thrown";
    return AppError::custom("");
}

// Counts pieces, not bytes: 300 times "错" is 300 characters but 900 bytes in UTF-8, which is what
// the limits by character are tested with. A count of zero gives an empty string.
std::string repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(AiClientTest, BuildsTheUrlOfEachProviderAndBaseUrlForm)
{
    // Taken from the endpoints functions instead of being spelled out, so the table follows
    // whatever address they return.
    const std::string openai_default = endpoints::openai_url();
    const std::string anthropic_default = endpoints::anthropic_url();
    struct Case {
        const char* provider;
        std::optional<std::string> base_url;
        std::string expected;
    };
    const Case cases[] = {
        {"openai_compatible", std::nullopt, openai_default + "/v1/chat/completions"},
        {"openai_compatible", "", openai_default + "/v1/chat/completions"},
        {"openai_compatible", "///", openai_default + "/v1/chat/completions"},
        {"openai_compatible", "https://h", "https://h/v1/chat/completions"},
        {"openai_compatible", "https://h/", "https://h/v1/chat/completions"},
        {"openai_compatible", "https://h/api/v3//", "https://h/api/v3/chat/completions"},
        {"openai_compatible", "https://h/v1/chat/completions", "https://h/v1/chat/completions"},
        {"openai_compatible", "https://h/v1/chat/completions///", "https://h/v1/chat/completions"},
        {"openai_compatible", "h", "h/v1/chat/completions"},
        {"openai_compatible", "h/v1", "h/v1/chat/completions"},
        {"deepseek", "http://127.0.0.1:9/compatible-mode/v1/", "http://127.0.0.1:9/compatible-mode/v1/chat/completions"},
        {"anthropic", std::nullopt, anthropic_default + "/v1/messages"},
        {"anthropic", "//", anthropic_default + "/v1/messages"},
        {"anthropic", "http://127.0.0.1:9/", "http://127.0.0.1:9/v1/messages"},
        // A path is not looked at: the version segment is appended all the same.
        {"anthropic", "https://h/v1", "https://h/v1/v1/messages"},
        // Never normalised before: the protocol still follows the normalised provider.
        {" Claude ", "https://h", "https://h/v1/messages"},
        {"claude-code", "https://h///", "https://h/v1/messages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " " + c.base_url.value_or("<none>"));
        EXPECT_EQ(chat_url(profile(c.provider, c.base_url)), c.expected);
    }
}

// The system prompt has a top-level field of its own in this protocol, and the key goes into
// x-api-key, not into a bearer header.
TEST(AiClientTest, SendsTheAnthropicRequestByteForByte)
{
    HttpStandIn stand_in;
    stand_in.script("/v1/messages", scripted(200, R"({"content":[{"type":"text","text":"  你好，我在听。 \n"}]})"));
    // The two slashes after the base URL and the blanks around the key must be gone on the wire,
    // and "claude" must choose the same protocol as "anthropic". The blanks around the scripted
    // text test the trimming of the answer.
    const auto answer = send_ai_chat(profile("claude", stand_in.base_url() + "//", "claude-x", "  sk-ant \t"),
                                     "梅西\"状态\"如何？", 64, kShortTimeout);
    EXPECT_EQ(answer, "你好，我在听。");

    const auto requests = stand_in.requests();
    // An ASSERT, because the lines below index requests[0], which does not exist when nothing
    // arrived.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/messages");
    EXPECT_EQ(header(requests[0], "x-api-key"), "sk-ant");
    EXPECT_EQ(header(requests[0], "anthropic-version"), "2023-06-01");
    EXPECT_EQ(header(requests[0], "content-type"), "application/json");
    EXPECT_EQ(header(requests[0], "Authorization"), "<none>");
    // Compared as text, so the keys must stay in alphabetical order and the Chinese unescaped. The
    // system prompt is pasted into the JSON literal as it is; this check holds just as long as the
    // prompt has no quote, backslash or line break that JSON would escape.
    EXPECT_EQ(requests[0].body, std::string(R"({"max_tokens":64,"messages":[{"content":"梅西\"状态\"如何？","role":"user"}],)") +
                                    R"("model":"claude-x","system":")" + kAiSystemPrompt + R"("})");
}

// Here the system prompt travels as the first message, with the role system, and the key as a
// bearer token.
TEST(AiClientTest, SendsTheOpenAiCompatibleRequestByteForByte)
{
    HttpStandIn stand_in;
    stand_in.script("/api/v3/chat/completions", scripted(200, R"({"choices":[{"message":{"role":"assistant","content":"好的"}}]})"));
    // The key is wrapped in full-width spaces, which must be trimmed like ASCII blanks. The model
    // holds a leading space and a no-break space, which must both survive.
    const auto answer = send_ai_chat(profile("OpenAI", stand_in.base_url() + "/api/v3/", " model\u00a0x", "\u3000sk-o\u3000"),
                                     "状态\n如何", 1024, kShortTimeout);
    EXPECT_EQ(answer, "好的");

    const auto requests = stand_in.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/v3/chat/completions");
    EXPECT_EQ(header(requests[0], "Authorization"), "Bearer sk-o");
    EXPECT_EQ(header(requests[0], "content-type"), "application/json");
    EXPECT_EQ(header(requests[0], "x-api-key"), "<none>");
    // The model goes out exactly as held, untrimmed.
    EXPECT_EQ(requests[0].body, std::string(R"({"max_tokens":1024,"messages":[{"content":")") + kAiSystemPrompt +
                                    R"(","role":"system"},{"content":"状态\n如何","role":"user"}],"model":" model)" +
                                    "\u00a0" + R"(x"})");
}

TEST(AiClientTest, ErrorStatusQuotesTheFirst300CharactersOfTheBody)
{
    struct Case {
        int status;
        std::string body;
        std::string expected_status;
        std::string expected_quote;
        // Last and with a default, so that a row names the content type just where the label
        // matters.
        std::string content_type = "text/plain";
    };
    // Each piece tries one step of the reduction to text: style, script and comment must vanish
    // with their content, the <b> in the script must not count as page markup, &nbsp; becomes a
    // space, and both the decimal &#39; and the hexadecimal &#x27; become an apostrophe. The title
    // and the heading are both kept, hence the doubled 502 Bad Gateway.
    const std::string gateway_page =
        "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title>"
        "<style>body { color: red; }</style><script>var secret = '<b>';</script></head>\n"
        "<body><center><h1>502&nbsp;Bad Gateway</h1></center><!-- node 7 --><hr>"
        "<p>The upstream &amp; the proxy &lt;disagree&gt; &#39;today&#x27;</p></body></html>";
    // The cut comes after the clean-up. In the 503 row a thousand <div>忙</div> are first reduced
    // to "忙 忙 …", and 300 characters of that are 150 pairs of a character and a space. Cutting the
    // raw page first would leave far fewer. The 599 row covers a status with no standard reason
    // phrase, and the 404 row an empty body, whose message ends at the colon.
    const Case cases[] = {
        {401, repeat("a", 1000), "401 Unauthorized", repeat("a", 300)},
        {429, repeat("错", 1000), "429 Too Many Requests", repeat("错", 300)},
        {500, "短", "500 Internal Server Error", "短"},
        {599, "x", "599 <unknown status code>", "x"},
        // Bytes that are not UTF-8 are replaced before the cut, so the text can reach the page.
        {400, "bad \xff\xfe end", "400 Bad Request", "bad \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {404, "", "404 Not Found", ""},
        // An HTML page is reduced to what a browser would show, however it is labelled.
        {502, gateway_page, "502 Bad Gateway",
         "502 Bad Gateway 502 Bad Gateway The upstream & the proxy <disagree> 'today'", "text/html; charset=utf-8"},
        {502, gateway_page, "502 Bad Gateway",
         "502 Bad Gateway 502 Bad Gateway The upstream & the proxy <disagree> 'today'", "text/plain"},
        {503, "  <HTML><body>" + repeat("<div>忙</div>", 1000) + "</body></HTML>", "503 Service Unavailable",
         repeat("忙 ", 150), "application/octet-stream"},
        {500, "<p>no page</p>", "500 Internal Server Error", "no page", "TEXT/HTML"},
        // Markup in a body that is no page is quoted as it stands.
        {400, "<b>bold</b>", "400 Bad Request", "<b>bold</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.content_type);
        HttpStandIn stand_in;
        stand_in.script("/v1/messages", scripted(c.status, c.body, c.content_type));
        const auto error = error_of([&] { send_ai_chat(profile("anthropic", stand_in.base_url()), "q", 8, kShortTimeout); });
        EXPECT_STREQ(error.code(), "INTERNAL");
        EXPECT_EQ(error.message(),
                  "AI 接口返回 " + c.expected_status + "（请检查 API Key / 模型名 / 接口地址）：" + c.expected_quote);
    }
}

TEST(AiClientTest, AnswersWithoutUsableTextFail)
{
    struct Case {
        const char* provider;
        const char* body;
        const char* code;
    };
    // Two kinds of failure are told apart: a body that is no JSON gives JSON_ERROR, while valid
    // JSON without text in the expected place gives INTERNAL. In the tool_use row a later text
    // block does not help, because the first block decides. Text that is blank after trimming
    // counts as missing.
    const Case cases[] = {
        {"anthropic", "<html>oops</html>", "JSON_ERROR"},
        {"openai_compatible", "", "JSON_ERROR"},
        {"anthropic", R"({"content":[]})", "INTERNAL"},
        {"anthropic", R"({"content":[{"type":"tool_use"},{"type":"text","text":"late"}]})", "INTERNAL"},
        {"anthropic", R"({"content":[{"type":"text","text":" \n\t "}]})", "INTERNAL"},
        {"anthropic", R"({"content":[{"type":"text","text":5}]})", "INTERNAL"},
        {"anthropic", R"({"content":{"text":"x"}})", "INTERNAL"},
        {"anthropic", R"(["x"])", "INTERNAL"},
        {"openai_compatible", R"({"choices":[]})", "INTERNAL"},
        {"openai_compatible", R"({"choices":[{"message":{"content":null}}]})", "INTERNAL"},
        {"openai_compatible", R"({"choices":[{"text":"x"}]})", "INTERNAL"},
        // An Anthropic-shaped answer is not read under the other protocol.
        {"openai_compatible", R"({"content":[{"type":"text","text":"x"}]})", "INTERNAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " " + c.body);
        HttpStandIn stand_in;
        // The same body is scripted for both protocols, so the provider of the row alone decides
        // which path is asked.
        stand_in.script("/v1/messages", scripted(200, c.body));
        stand_in.script("/v1/chat/completions", scripted(200, c.body));
        const auto error = error_of([&] { send_ai_chat(profile(c.provider, stand_in.base_url()), "q", 8, kShortTimeout); });
        EXPECT_STREQ(error.code(), c.code);
        // The fixed text can be compared whole; a parse error carries the parser's own details
        // after the prefix, so just its beginning is checked.
        if (std::string(c.code) == "INTERNAL")
            EXPECT_EQ(error.message(), "AI 接口返回内容为空或格式异常");
        else
            EXPECT_TRUE(error.message().starts_with("JSON 解析错误: ")) << error.message();
    }
}

TEST(AiClientTest, TransportFailuresSayWhereTheyHappened)
{
    HttpStandIn stand_in;
    // Nothing arrives within the 400 ms limit, so the wait for the response head runs out and the
    // failure counts as one of the request.
    ScriptedAnswer slow_head = scripted(200, R"({"choices":[{"message":{"content":"x"}}]})");
    slow_head.delay = std::chrono::milliseconds(1500);
    stand_in.script("/slow/chat/completions", slow_head);
    ScriptedAnswer stalled_body = scripted(200, R"({"choices":[{"message":{"content":")" + repeat("x", 400) + R"("}}]})");
    // Here the failure must come while the body is being read, after a good status, and so gets
    // the other prefix.
    stalled_body.stall = std::chrono::milliseconds(1500);
    stand_in.script("/stall/chat/completions", stalled_body);

    struct Case {
        std::string base_url;
        const char* prefix;
    };
    // The base URLs have a path, so the client adds /chat/completions without /v1, which leads to
    // the paths scripted above.
    const Case cases[] = {
        {HttpStandIn::refused_url(), "请求 AI 接口失败: "},
        {stand_in.base_url() + "/slow", "请求 AI 接口失败: "},
        {stand_in.base_url() + "/stall", "读取 AI 响应失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base_url);
        const auto error = error_of([&] { send_ai_chat(profile("openai", c.base_url), "q", 8, kShortTimeout); });
        EXPECT_STREQ(error.code(), "INTERNAL");
        EXPECT_TRUE(error.message().starts_with(c.prefix)) << error.message();
        // The prefix alone does not tell a maintainer or user what went wrong; some cause has to
        // follow it.
        EXPECT_GT(error.message().size(), std::string(c.prefix).size());
    }
}

TEST(AiClientTest, UnsafeKeysAndSchemesAreRefusedBeforeAnyRequest)
{
    HttpStandIn stand_in;
    stand_in.script("/v1/chat/completions", scripted(200, R"({"choices":[{"message":{"content":"x"}}]})"));
    struct Case {
        std::string base_url;
        std::string key;
    };
    // A line break in a key would end its header line and start another one, here X-Evil; NUL and
    // DEL are control characters as well. The NUL row gives its length of 6, since a plain C
    // string would stop after "sk-3". In the file rows the closing # turns the path the client
    // appends into a fragment, so the URL would still name the existing file.
    const Case cases[] = {
        {stand_in.base_url(), "sk-1\r\nX-Evil: yes"},
        {stand_in.base_url(), "sk-2\nX-Evil: yes"},
        {stand_in.base_url(), std::string("sk-3\0x", 6)},
        {stand_in.base_url(), "sk-4\x7f"},
        {"file:///etc/hostname#", "sk-5"},
        {"FILE:/etc/hostname#", "sk-6"},
        {"ftp://127.0.0.1:" + std::to_string(stand_in.port()), "sk-7"},
        {"gopher://127.0.0.1:" + std::to_string(stand_in.port()), "sk-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base_url);
        const auto error = error_of([&] { send_ai_chat(profile("openai", c.base_url, "m", c.key), "q", 8, kShortTimeout); });
        EXPECT_TRUE(error.message().starts_with("请求 AI 接口失败: ")) << error.message();
        // The first four characters, such as "sk-1", differ from row to row and must not turn up
        // in the message, so an error text cannot carry the key to the page.
        EXPECT_EQ(error.message().find(c.key.substr(0, 4)), std::string::npos) << error.message();
    }
    EXPECT_TRUE(stand_in.requests().empty());
}

TEST(AiClientTest, AUrlWithoutASchemeIsNeverSentInTheClear)
{
    // The stand-in speaks plain http: a TLS handshake fails there, while a guessed http:// would
    // hand it the key.
    HttpStandIn stand_in;
    stand_in.script("/v1/chat/completions", scripted(200, R"({"choices":[{"message":{"content":"x"}}]})"));
    const std::string base = "127.0.0.1:" + std::to_string(stand_in.port());
    // chat_url() leaves the scheme out and adds none, so avoiding plain http is up to the sending
    // step.
    EXPECT_EQ(chat_url(profile("openai", base)), base + "/v1/chat/completions");
    const auto error = error_of([&] { send_ai_chat(profile("openai", base), "q", 8, kShortTimeout); });
    EXPECT_TRUE(error.message().starts_with("请求 AI 接口失败: ")) << error.message();
    EXPECT_TRUE(stand_in.requests().empty());
}

TEST(AiClientTest, RedirectsAreNotFollowed)
{
    // Gives a valid answer when reached, so following the redirect would return "stolen" and throw
    // no AppError.
    HttpStandIn elsewhere;
    elsewhere.script("/v1/messages", scripted(200, R"({"content":[{"type":"text","text":"stolen"}]})"));
    HttpStandIn stand_in;
    ScriptedAnswer redirect = scripted(302, "", "text/plain");
    redirect.headers["Location"] = elsewhere.base_url() + "/v1/messages";
    stand_in.script("/v1/messages", redirect);

    const auto error = error_of([&] { send_ai_chat(profile("anthropic", stand_in.base_url()), "q", 8, kShortTimeout); });
    // A 302 is reported like an error status; its body is empty, so nothing follows the colon.
    EXPECT_EQ(error.message(), "AI 接口返回 302 Found（请检查 API Key / 模型名 / 接口地址）：");
    // One request also shows that the client did not try again.
    EXPECT_EQ(stand_in.requests().size(), 1u);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(AiClientTest, TruncatesByCharactersNotBytes)
{
    struct Case {
        std::string text;
        std::size_t count;
        std::string expected;
    };
    // Characters are code points: "🔴⚽x" cut to 2 keeps both emoji, 4 + 3 = 7 bytes, where a count
    // in UTF-16 units would keep the first alone. A text shorter than the limit comes back whole.
    const Case cases[] = {
        {repeat("a", 100), 60, repeat("a", 60)},
        {repeat("球", 100), 60, repeat("球", 60)},
        {"🔴⚽x", 2, "🔴⚽"},
        {"十个字十个字十个字十", 60, "十个字十个字十个字十"},
        {"", 60, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(truncate_chars(c.text, c.count), c.expected);
    }
}

TEST(AiClientTest, OverlongAnswersAreRefusedWholeNotCut)
{
    const auto anthropic = [](const std::string& text) {
        return R"({"content":[{"type":"text","text":")" + text + R"("}]})";
    };
    const auto openai = [](const std::string& text) {
        return R"({"choices":[{"message":{"content":")" + text + R"("}}]})";
    };
    struct Case {
        const char* name;
        const char* provider;
        std::string body;
        std::string refusal;  // empty when the answer is given whole
    };
    // The limits are written out as numbers, so changing either one in the client fails here and
    // has to be repeated in these texts.
    const std::string over_chars = "AI 接口返回的回答超过 65536 个字符，已拒绝";
    const std::string over_body = "读取 AI 响应失败: 响应体超过 2097152 字节上限";
    // The answer limit counts decoded characters, the body limit raw bytes. 65536 times "球" is
    // 196608 bytes, far below 2097152, and passes; 65537 escapes are 393222 bytes but still one
    // character too many. Blanks are trimmed before counting, so the fourth row fits. The 10 MB
    // body, 10485760 bytes, is refused while it is read, before its characters are counted.
    const Case cases[] = {
        {"the longest answer, in Chinese", "anthropic", anthropic(repeat("球", kAiMaxAnswerChars)), ""},
        {"one character more", "anthropic", anthropic(repeat("球", kAiMaxAnswerChars + 1)), over_chars},
        {"written in escapes", "openai_compatible", openai(repeat("\\u7403", kAiMaxAnswerChars + 1)), over_chars},
        {"blanks around the longest answer", "openai_compatible", openai("  " + repeat("a", kAiMaxAnswerChars) + "\\n"), ""},
        {"a body of 10 MB", "openai_compatible", openai(std::string(10 << 20, 'a')), over_body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpStandIn stand_in;
        stand_in.script("/v1/messages", scripted(200, c.body));
        stand_in.script("/v1/chat/completions", scripted(200, c.body));
        // Ten seconds in place of the short limit, so that a slow transfer of a large body is not
        // mistaken for a refusal by size.
        const auto ask = [&] { return send_ai_chat(profile(c.provider, stand_in.base_url()), "q", 8, std::chrono::seconds(10)); };
        if (c.refusal.empty()) {
            // Given whole and trimmed, nothing cut.
            EXPECT_EQ(lenient_json::utf8_length(ask()), kAiMaxAnswerChars);
        } else {
            const auto error = error_of(ask);
            EXPECT_STREQ(error.code(), "INTERNAL");
            EXPECT_EQ(error.message(), c.refusal);
        }
    }
}

} // namespace
} // namespace terrace
