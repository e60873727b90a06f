/*
 * Checks which URLs an Opener passes to its launcher and which it refuses with ShellRefusal. The
 * launcher is a callback given to the constructor, so the tests can record a launch or make it
 * fail without starting a program. One test walks a table of URLs; the other has the launcher
 * itself throw.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/opener.h"
#include "shell/refusal.h"

namespace terrace::shell {
namespace {

TEST(Opener, OpensOnlyWebMailAndTelephoneLinks)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.football-data.org/client/register", true},
        {"http://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:someone@example.com", true},
        {"tel:+8610123456", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"terrace://localhost/", false},
        {"ftp://example.com/x", false},
        {"httpx://example.com", false},
        {" https://example.com", false},   // leading blank: not a parsable URL
        {"https", false},
        {"", false},
        {"//example.com/", false},
        {"http:example.org", false},       // no "//": not a web link
        {"https:/x", false},
        {"https:///path", false},          // no host
        {"http://", false},
        {"mailto:", false},
        {"tel:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x7f", false},
        {"http://127.0.0.1:8080/path?q=1#top", true},
        {"mailto:x@y.cn?subject=hi", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new list and a new Opener for each case, so the number of launches belongs to this URL
        // alone.
        std::vector<std::string> launched;
        Opener opener([&](const std::string& url) { launched.push_back(url); });
        if (c.opened) {
            EXPECT_NO_THROW(opener.open_url(c.url));
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], c.url);
        } else {
            EXPECT_THROW(opener.open_url(c.url), ShellRefusal);
            // The refusal has to come before the launcher is called, not after it.
            EXPECT_TRUE(launched.empty());
        }
    }
}

TEST(Opener, ReportsAFailedLaunch)
{
    // Plays a launch that fails after the URL was accepted; open_url must let this exception
    // through with its text.
    Opener opener([](const std::string&) { throw ShellRefusal("cannot open the URL: no handler"); });
    try {
        opener.open_url("https://example.com/");
        FAIL() << "a failed launch must not look like success";
    } catch (const ShellRefusal& refusal) {
        EXPECT_STREQ(refusal.what(), "cannot open the URL: no handler");
    }
}

} // namespace
} // namespace terrace::shell
