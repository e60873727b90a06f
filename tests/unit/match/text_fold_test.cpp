// Trimming of Unicode white space, ASCII-only case folding and the UTF-8 check.

#include <gtest/gtest.h>

#include "match/text_fold.h"

namespace terrace {
namespace {

TEST(TextFold, TrimsUnicodeWhiteSpaceOnly)
{
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {" \t\r\n\v\fMEX \n", "MEX"},
        {"\xC2\xA0MEX\xC2\x85", "MEX"},                    // NBSP, NEL
        {"\xE3\x80\x80MEX\xE2\x80\xAF", "MEX"},            // ideographic space, narrow NBSP
        {"\xE2\x80\x8BMEX", "\xE2\x80\x8BMEX"},            // zero-width space is not white space
        {"\xEF\xBB\xBFMEX", "\xEF\xBB\xBFMEX"},            // nor is the byte-order mark
        {"M E X", "M E X"},
        {"   ", ""},
        {"", ""},
        {"MEX\xFF ", "MEX\xFF"},                           // invalid bytes stay
        {"\xA0MEX", "\xA0MEX"},                            // a lone continuation byte is not NBSP
        {"MEX \xE3\x80", "MEX \xE3\x80"},                  // a cut-off sequence is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(trim_white_space(c.text), c.trimmed);
    }
}

TEST(TextFold, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(ascii_upper("mex-ü_1"), "MEX-ü_1");
    EXPECT_EQ(ascii_lower("TÜRKIYE"), "tÜrkiye");
    EXPECT_TRUE(equals_ascii_ci("Round_of_32", "ROUND_OF_32"));
    EXPECT_FALSE(equals_ascii_ci("ü", "Ü"));
    EXPECT_FALSE(equals_ascii_ci("MEX", "MEX "));
    EXPECT_TRUE(equals_ascii_ci("", ""));
}

TEST(TextFold, RecognisesValidUtf8)
{
    struct Case {
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"Curaçao 库拉索 ⚽", true},
        {"", true},
        {"\xFF", false},
        {"\xC3", false},              // cut off
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
}

} // namespace
} // namespace terrace
