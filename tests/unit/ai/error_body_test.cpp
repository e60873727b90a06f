// The visible text of an HTML error page: what is dropped, decoded and folded, and what an
// unfinished page leaves.

#include <gtest/gtest.h>

#include "ai/error_body.h"

namespace terrace {
namespace {

TEST(ErrorBody, HtmlIsReducedToItsVisibleText)
{
    struct Case {
        const char* name;
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"tags separate words", "<td>a</td><td>b</td>", "a b"},
        {"script and style contents go", "x<script type=x>if (a<b) alert('<p>')</script>y<STYLE>p{}</STYLE>z", "x y z"},
        {"an element named like script stays", "<scripts>kept</scripts>", "kept"},
        {"comments go", "a<!-- <p>hidden</p> -->b", "a b"},
        {"entities", "&amp;&lt;&gt;&quot;&apos;&#20013;&#x6587;&nbsp;&copy;", "&<>\"'中文 ©"},
        {"unknown or broken entities stay", "&bogus; & a&#xZZ; &amp", "&bogus; & a&#xZZ; &amp"},
        {"a code point out of range is replaced", "&#0;&#x110000;&#xD800;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"white space is folded and trimmed", "\n  <p>a \t\r\n b</p>\n", "a b"},
        {"an unclosed tag hides the rest", "shown <p class='x", "shown"},
        {"an unclosed script hides the rest", "shown<script>var a = 1;", "shown"},
        {"invalid UTF-8 is replaced", "<p>a\xff</p>", "a\xEF\xBF\xBD"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(html_visible_text(row.html), row.text);
    }
}

TEST(ErrorBody, AnHtmlPageIsRecognisedByItsTypeOrItsStart)
{
    struct Case {
        const char* content_type;
        const char* body;
        bool html;
    };
    const Case cases[] = {
        {"text/html", "plain", true},
        {" Text/HTML; charset=utf-8", "", true},
        {"application/json", "<!doctype html><p>x", true},
        {"", "\xEF\xBB\xBF \n<html lang=en>", true},
        {"", "<HTML>", true},
        {"application/json", "{\"error\":\"<html>\"}", false},
        {"text/plain", "<b>bold</b>", false},
        {"application/xhtml+xml", "x", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(is_html_body(row.content_type, row.body), row.html);
    }
}

} // namespace
} // namespace terrace
