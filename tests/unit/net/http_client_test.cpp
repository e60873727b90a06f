// The HTTP helper against the loopback stand-in: statuses, headers, bodies, time-outs, redirects
// and refused headers.

#include <gtest/gtest.h>

#include "http_stand_in.h"
#include "net/http_client.h"

namespace terrace {
namespace {

using testing::HttpStandIn;
using namespace std::chrono_literals;

testing::ScriptedAnswer reply(int status, std::string body)
{
    testing::ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

testing::ScriptedAnswer slow(std::string body, std::chrono::milliseconds delay, std::chrono::milliseconds stall)
{
    testing::ScriptedAnswer answer;
    answer.body = std::move(body);
    answer.delay = delay;
    answer.stall = stall;
    return answer;
}

HttpRequest get(const std::string& url, std::chrono::milliseconds timeout = 2s)
{
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    return request;
}

TEST(HttpClientTest, SendsMethodHeadersAndBodyAndReturnsStatusAndBody)
{
    HttpStandIn stand_in;
    stand_in.script("/v1/messages", reply(201, R"({"ok":true})"));
    HttpRequest request = get(stand_in.base_url() + "/v1/messages");
    request.method = "POST";
    request.headers = {{"x-api-key", "k-123"}, {"content-type", "application/json"}};
    request.body = R"({"q":"看台"})";
    const HttpResponse response = http_send(request);
    EXPECT_TRUE(response.success());
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, R"({"ok":true})");

    const auto requests = stand_in.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"q":"看台"})");
    EXPECT_EQ(requests[0].headers.find("x-api-key")->second, "k-123");
}

TEST(HttpClientTest, ClassifiesFailuresByWhetherTheHeadArrived)
{
    HttpStandIn stand_in;
    // These 4000 bytes serve two rows: as the body that stalls and as the one that exceeds the
    // 1000-byte limit set for /big.
    const std::string body(4000, 'x');
    stand_in.script("/missing", reply(404, "gone"));
    stand_in.script("/slow-head", slow("{}", 800ms, 0ms));
    stand_in.script("/stall", slow(body, 0ms, 800ms));
    stand_in.script("/big", reply(200, body));

    struct Case {
        const char* name;
        std::string url;
        std::size_t limit;
        long status;
        bool error;
    };
    const Case cases[] = {
        {"non-2xx answer", stand_in.base_url() + "/missing", 1 << 20, 404, false},
        {"time-out before the head", stand_in.base_url() + "/slow-head", 1 << 20, 0, true},
        {"time-out in the middle of the body", stand_in.base_url() + "/stall", 1 << 20, 200, true},
        {"body over the limit", stand_in.base_url() + "/big", 1000, 200, true},
        {"connection refused", HttpStandIn::refused_url() + "/x", 1 << 20, 0, true},
        {"not an http URL", "file:///etc/passwd", 1 << 20, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 200 ms is well below the 800 ms that the slow answers wait, so both run into the
        // time-out; the 2 s default of get would outlast either wait.
        HttpRequest request = get(c.url, 200ms);
        request.max_body_bytes = c.limit;
        const HttpResponse response = http_send(request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(!response.error.empty(), c.error) << response.error;
        // No row counts as a success, the 404 included: it has no error text, but its status isn't
        // 2xx.
        EXPECT_FALSE(response.success());
        // A partial body is dropped on error: the stalled and the oversized answers report 200 but
        // hand over nothing.
        if (c.error) {
            EXPECT_TRUE(response.body.empty());
        }
    }
}

TEST(HttpClientTest, TheBodyLimitHoldsWhetherOrNotTheLengthIsAnnounced)
{
    HttpStandIn stand_in;
    // The stand-in compresses JSON bodies (the client accepts every encoding it knows), so a JSON
    // body's announced length is that of the compressed text; the limit is on the decoded body.
    struct Case {
        const char* name;
        std::size_t size;
        const char* content_type;
        bool chunked;
        bool refused;
    };
    // 300000 bytes pass and 300001 are refused, so the limit is inclusive. In the last row 5000000
    // equal characters shrink to far less than the limit in transit, so a check of the announced
    // length alone would let them through.
    const Case cases[] = {
        {"announced length at the limit", 300000, "application/octet-stream", false, false},
        {"announced length one byte over", 300001, "application/octet-stream", false, true},
        {"chunked body at the limit", 300000, "application/octet-stream", true, false},
        {"chunked body one byte over", 300001, "application/octet-stream", true, true},
        {"chunked body far over", 5000000, "application/octet-stream", true, true},
        {"compressed body at the limit once decoded", 300000, "application/json", false, false},
        {"compressed body far over once decoded", 5000000, "application/json", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScriptedAnswer answer = reply(200, std::string(c.size, 'x'));
        answer.content_type = c.content_type;
        answer.chunked = c.chunked;
        // The rows share one path, so the expectations rest on this script replacing the one from
        // the row before.
        stand_in.script("/body", answer);
        HttpRequest request = get(stand_in.base_url() + "/body");
        request.max_body_bytes = 300000;
        const HttpResponse response = http_send(request);
        // The head precedes the body, so a refused body still leaves status 200; the error text
        // and the empty body mark the refusal.
        EXPECT_EQ(response.status, 200);
        if (c.refused) {
            EXPECT_EQ(response.error, "响应体超过 300000 字节上限");
            EXPECT_TRUE(response.body.empty());
        } else {
            EXPECT_TRUE(response.success()) << response.error;
            EXPECT_EQ(response.body.size(), c.size);
        }
    }
}

TEST(HttpClientTest, DoesNotFollowRedirects)
{
    HttpStandIn stand_in;
    testing::ScriptedAnswer redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/to"}};
    stand_in.script("/from", redirect);
    // The target is scripted so that a client which followed the redirect would get a 200 and
    // leave a second recorded request, failing the checks below.
    stand_in.script("/to", reply(200, "secret target"));
    HttpRequest request = get(stand_in.base_url() + "/from");
    request.headers = {{"X-Auth-Token", "tok"}};
    const HttpResponse response = http_send(request);
    EXPECT_EQ(response.status, 302);
    EXPECT_FALSE(response.success());
    const auto requests = stand_in.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/from");
}

TEST(HttpClientTest, RefusesHeadersWithControlCharactersBeforeSending)
{
    HttpStandIn stand_in;
    stand_in.script("/x", reply(200, "{}"));
    // The explicit length of 3 keeps the NUL inside the value; built from the literal alone, the
    // string would end after "a". The last two rows break the header name instead of the value.
    const HttpHeader hostile[] = {
        {"X-Auth-Token", "abc\r\nX-Evil: 1"}, {"X-Auth-Token", "abc\n"}, {"X-Auth-Token", std::string("a\0b", 3)},
        {"X-Auth-Token", "a\tb"},             {"Bad Name", "v"},          {"X-A:", "v"},
    };
    for (const auto& header : hostile) {
        SCOPED_TRACE(header.name);
        HttpRequest request = get(stand_in.base_url() + "/x");
        request.headers = {header};
        const HttpResponse response = http_send(request);
        EXPECT_EQ(response.status, 0);
        EXPECT_FALSE(response.error.empty());
        EXPECT_EQ(response.error.find("abc"), std::string::npos);  // the value is never quoted
    }
    // Checked once after the loop, so it covers all six headers: none of them led to a request.
    EXPECT_TRUE(stand_in.requests().empty());
}

TEST(HttpClientTest, NamesStatusesWithTheirStandardPhrases)
{
    EXPECT_EQ(http_status_text(404), "404 Not Found");
    EXPECT_EQ(http_status_text(429), "429 Too Many Requests");
    EXPECT_EQ(http_status_text(403), "403 Forbidden");
    // A code without a standard phrase yields the bare number, with no trailing space.
    EXPECT_EQ(http_status_text(599), "599");
}

} // namespace
} // namespace terrace
