/*
 * Trims, folds and validates UTF-8 text held in byte strings. decode_at is the shared core:
 * trimming uses it from both ends to recognise whole white-space characters, and validation walks
 * the text with it one sequence at a time. The case functions work on single bytes and need no
 * decoding, since bytes of multi-byte characters never fall in the ASCII range.
 */
#include "match/text_fold.h"

#include <cstdint>
#include <optional>

namespace terrace {

namespace {

// Takes a decoded code point, not a byte. The values 0x85 and 0xA0 also occur as continuation
// bytes, as in "à" (C3 A0), so testing raw bytes would cut letters apart.
bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Decodes the code point that starts at `pos`; nothing when the bytes there are not a complete,
// shortest-form UTF-8 sequence. `length` receives the sequence length.
std::optional<char32_t> decode_at(std::string_view text, std::size_t pos, std::size_t& length)
{
    // The caller must ensure that pos is inside the text. The cast matters because char may be
    // signed, and bytes from 0x80 up would then compare as negative.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    char32_t c = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (pos + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: E3 80 80 starts as 0x3, becomes 0xC0, then 0x3000,
        // the ideographic space.
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not valid UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return c;
}

} // namespace

// The result is a view into the caller's buffer and must not outlive it. Text that is all white
// space gives an empty view.
std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        const auto c = decode_at(text, begin, length);
        if (!c || !is_white_space(*c))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back over continuation bytes to the start of the last sequence (at most four bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t length = 0;
        const auto c = decode_at(text, start, length);
        // The length test rejects a sequence that stops short of the end: for a blank followed by
        // a stray 0x80, the blank decodes with length 1 but two bytes remain, so both are kept.
        if (!c || start + length != end || !is_white_space(*c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b)
{
    // ASCII folding never changes the length, so different sizes cannot be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        if (!decode_at(text, pos, length))
            return false;
        // A successful decode sets length to at least 1, so the loop always advances. Empty text
        // is valid.
        pos += length;
    }
    return true;
}

} // namespace terrace
