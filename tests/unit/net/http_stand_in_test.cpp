// The stand-in itself: scripted answers reach a real client and requests are recorded.

#include <gtest/gtest.h>

#include "http_stand_in.h"

namespace terrace::testing {
namespace {

TEST(HttpStandInTest, AnswersScriptedPathsAndRecordsRequests)
{
    HttpStandIn stand_in;
    stand_in.script("/a", {201, R"({"x":1})"});
    httplib::Client client("127.0.0.1", stand_in.port());
    auto scripted = client.Get("/a", {{"X-Probe", "1"}});
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->status, 201);
    EXPECT_EQ(scripted->body, R"({"x":1})");
    auto missing = client.Get("/b");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    const auto requests = stand_in.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/a");
    EXPECT_EQ(requests[0].headers.find("X-Probe")->second, "1");
}

TEST(HttpStandInTest, RefusedUrlRefusesConnections)
{
    const std::string url = HttpStandIn::refused_url();
    httplib::Client client(url);
    // The result converts to false when no response was received, so an error status wouldn't
    // satisfy this.
    EXPECT_FALSE(client.Get("/"));
}

} // namespace
} // namespace terrace::testing
