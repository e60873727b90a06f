#pragma once
// The part of an AI service's error answer that is quoted to the user. Services and the proxies in
// front of them often answer a failure with a whole HTML page; the user then needs its words, not
// its markup. Pure functions, any thread.

#include <string>
#include <string_view>

namespace terrace {

// Whether the answer is an HTML page: its content type says text/html, or its body (after
// leading white space) starts with "<!DOCTYPE" or "<html", in any letter case.
bool is_html_body(std::string_view content_type, std::string_view body);

// The visible text of an HTML page: comments, script and style contents and every tag dropped,
// the common entities decoded (named ones and numeric ones), runs of white space folded into one
// blank, trimmed. Invalid UTF-8 becomes U+FFFD.
std::string html_visible_text(std::string_view html);

// The first kAiErrorBodyChars characters (ai_client.h) of the body as valid UTF-8; of its visible text when it
// is an HTML page.
std::string error_body_excerpt(std::string_view body, std::string_view content_type = {});

} // namespace terrace
