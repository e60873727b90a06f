/*
 * Turns the body of a failed AI answer into a short text fit to quote. error_body_excerpt first
 * lets is_html_body choose the path: a page goes through html_visible_text, while another body is
 * only repaired to valid UTF-8, and either result is then cut to length. html_visible_text makes
 * one forward pass in which markup becomes blanks and entities become code points, and leaves the
 * spacing to folded at the end. The functions share no state.
 */
#include "ai/error_body.h"

#include <cstdint>
#include <optional>

#include "ai/ai_client.h"
#include "match/text_fold.h"
#include "net/lenient_json.h"

namespace terrace {

namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ascii_ci(text.substr(0, prefix.size()), prefix);
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t find_ci(std::string_view text, std::string_view needle, std::size_t from)
{
    // The bound is written as a sum because text.size() - needle.size() would wrap around for a
    // text shorter than the needle. An empty rest simply gives npos.
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        if (equals_ascii_ci(text.substr(at, needle.size()), needle))
            return at;
    }
    return std::string_view::npos;
}

// "<script", "<style": the element's name must end there ("<scripts>" is another element).
bool opens_element(std::string_view text, std::size_t at, std::string_view name)
{
    // The caller has seen '<' at `at`, so at + 1 is at most text.size() and substr cannot throw.
    if (!starts_with_ci(text.substr(at + 1), name))
        return false;
    const std::size_t after = at + 1 + name.size();
    return after >= text.size() || text[after] == '>' || text[after] == '/' || is_ascii_space(text[after]);
}

void append_code_point(std::string& out, std::uint32_t cp)
{
    // NUL, surrogates and values past the Unicode range have no place in the output, so "&#0;" and
    // "&#xD800;" both become U+FFFD and the text stays valid UTF-8.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes, for example 0xA9 gives C2 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes, for example 0x2014 gives E2 80 94.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of an entity's name ("amp", "#39", "#x27"); nothing for one it does not know.
std::optional<std::uint32_t> entity_code_point(std::string_view name)
{
    struct Named {
        std::string_view name;
        std::uint32_t cp;
    };
    // Names match in their exact case, so "&AMP;" is left as written. nbsp maps to a plain blank
    // because folded knows only ASCII white space.
    static constexpr Named kNamed[] = {{"amp", '&'},     {"lt", '<'},       {"gt", '>'},      {"quot", '"'},
                                       {"apos", '\''},   {"nbsp", ' '},     {"copy", 0xA9},   {"reg", 0xAE},
                                       {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"middot", 0xB7}};
    for (const Named& entry : kNamed) {
        if (name == entry.name)
            return entry.cp;
    }
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits are the most that fit: FFFFFFFF and 99999999 both stay within 32 bits, so the
    // sum below cannot overflow. "#x" alone ends here with no digits.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // "#x27" runs 2, then 2 * 16 + 7 = 39, the apostrophe.
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Folds white space (the ASCII kinds and the blank an &nbsp; became) into single blanks.
std::string folded(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (is_ascii_space(c)) {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing white space vanish: " a \n b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

bool is_html_body(std::string_view content_type, std::string_view body)
{
    // A prefix test, so that parameters such as "; charset=utf-8" may follow. This type decides
    // alone, whatever the body looks like.
    if (starts_with_ci(trim_white_space(content_type), "text/html"))
        return true;
    std::string_view start = body;
    // A byte order mark would hide both the white space after it and the markup from the tests
    // below.
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    start = trim_white_space(start);
    return starts_with_ci(start, "<!doctype") || starts_with_ci(start, "<html");
}

std::string html_visible_text(std::string_view html)
{
    // `text` is a view into `valid`, which must live as long as the scan. In valid UTF-8 the bytes
    // '<', '>', '&' and ';' never occur inside a longer character, so going byte by byte is
    // enough.
    const std::string valid = lenient_json::valid_utf8(html);
    const std::string_view text(valid);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '<') {
            std::size_t end = std::string_view::npos;
            // Tested before ordinary tags because a comment may itself contain '>'. Adding 2 puts
            // `end` on the '>' of "-->", where the other branches leave it too.
            if (text.substr(at, 4) == "<!--") {
                end = text.find("-->", at + 4);
                if (end != std::string_view::npos)
                    end += 2;
            } else if (opens_element(text, at, "script") || opens_element(text, at, "style")) {
                const char* closing = opens_element(text, at, "script") ? "</script" : "</style";
                // The search skips the contents, whose own '<' and '>' mean nothing here. The
                // needle lacks its '>' so that "</script >" also ends the element.
                const std::size_t close = find_ci(text, closing, at + 1);
                if (close != std::string_view::npos)
                    end = text.find('>', close);
            } else {
                end = text.find('>', at);
            }
            // An element that never closes hides the rest of the page, as a browser would.
            if (end == std::string_view::npos)
                break;
            out += ' ';   // a tag separates words ("<td>a</td><td>b</td>")
            at = end + 1;
        } else if (c == '&') {
            const std::size_t semicolon = text.find(';', at + 1);
            std::optional<std::uint32_t> cp;
            // The distance limit keeps a lone '&' in prose from pairing with a far semicolon. The
            // longest useful number, "&#x10FFFF;", has a distance of 9 and fits.
            if (semicolon != std::string_view::npos && semicolon - at <= 10)
                cp = entity_code_point(text.substr(at + 1, semicolon - at - 1));
            if (cp) {
                append_code_point(out, *cp);
                at = semicolon + 1;
            } else {
                // Only the '&' is copied and the scan goes on right behind it, so "R&D" survives
                // and a real entity later in the text is still found.
                out += c;
                ++at;
            }
        } else {
            out += c;
            ++at;
        }
    }
    // Decoded characters are not scanned again: "&lt;b&gt;" ends up as the literal text "<b>".
    return folded(out);
}

std::string error_body_excerpt(std::string_view body, std::string_view content_type)
{
    // Cut after the markup is gone, so that a long page head cannot use up the limit.
    if (is_html_body(content_type, body))
        return truncate_chars(html_visible_text(body), kAiErrorBodyChars);
    return truncate_chars(lenient_json::valid_utf8(body), kAiErrorBodyChars);
}

} // namespace terrace
