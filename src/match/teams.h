#pragma once
// The built-in team reference tables (FIFA codes with Chinese and English names, English aliases,
// starting Elo ratings) and the name lookups over them. The tables are constants, so every
// function here may be called from any thread.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace terrace {

struct TeamInfo {
    std::string_view code;
    std::string_view name_zh;
    std::string_view name_en;
};

struct TeamAlias {
    std::string_view alias;  // lower case, compared as stored
    std::string_view code;
};

struct BaseElo {
    std::string_view code;
    double rating;
};

inline constexpr std::size_t kTeamTableSize = 84;
inline constexpr std::size_t kTeamAliasCount = 12;
inline constexpr double DEFAULT_ELO = 1500.0;

// The lookups scan these from the first row and take the first hit.
extern const std::array<TeamInfo, kTeamTableSize> TEAM_TABLE;
extern const std::array<TeamAlias, kTeamAliasCount> TEAM_ALIASES;
// The starting ratings, one row per code of TEAM_TABLE in the same order.
extern const std::array<BaseElo, kTeamTableSize> BASE_ELO_TABLE;

// The FIFA code of an English team name or alias: trimmed, ASCII letters lower-cased, compared
// with the English names first, then the aliases. A code is not a name ("MEX" finds nothing).
std::optional<std::string> team_code_for_name(std::string_view name);

// The code of a known name, else the name with white space trimmed at both ends, case kept.
std::string team_code_or_name(std::string_view name);

// The Chinese name of a code (trimmed, ASCII upper-cased before the lookup).
std::optional<std::string> lookup_team_zh(std::string_view code);

// The Chinese name of a code, else the code exactly as passed in.
std::string team_display_name(std::string_view code);

// The starting rating of a code (trimmed, ASCII upper-cased), DEFAULT_ELO when the table has none.
double base_elo(std::string_view code);

} // namespace terrace
