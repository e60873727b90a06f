#pragma once
// Small text rules shared by the match records, the name lookups and the favourites: trimming of
// Unicode white space, ASCII-only case folding and a UTF-8 validity check. Pure functions, any
// thread.

#include <string>
#include <string_view>

namespace terrace {

// Removes Unicode white space (the White_Space property: tabs, line breaks, the blank, NEL,
// NBSP, the U+2000 spaces, U+3000 and the rest) at both ends. Bytes that are not valid UTF-8
// are never treated as white space.
std::string_view trim_white_space(std::string_view text);

// Changes only the ASCII letters; every other byte stays as it is, so non-ASCII letters keep
// their case.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
bool equals_ascii_ci(std::string_view a, std::string_view b);

bool is_valid_utf8(std::string_view text);

} // namespace terrace
