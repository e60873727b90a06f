/*
 * Holds the team tables and answers lookups by scanning them linearly. Names resolve to codes
 * through the English names and then the aliases; codes resolve to Chinese names or ratings
 * through their own tables. Each lookup first trims and case-folds its input with the helpers of
 * text_fold, so the rows must be stored in the form the folded input takes. The optional-returning
 * lookups report a miss, while the others wrap them or scan directly and substitute a fallback.
 */
#include "match/teams.h"

#include "match/text_fold.h"

namespace terrace {

// Names are written exactly as the sources spell them, accents and ampersand included.

const std::array<TeamInfo, kTeamTableSize> TEAM_TABLE = {{
    {"USA", "美国", "United States"},
    {"CAN", "加拿大", "Canada"},
    {"MEX", "墨西哥", "Mexico"},
    {"FRA", "法国", "France"},
    {"ENG", "英格兰", "England"},
    {"ESP", "西班牙", "Spain"},
    {"GER", "德国", "Germany"},
    {"POR", "葡萄牙", "Portugal"},
    {"NED", "荷兰", "Netherlands"},
    {"BEL", "比利时", "Belgium"},
    {"ITA", "意大利", "Italy"},
    {"CRO", "克罗地亚", "Croatia"},
    {"SUI", "瑞士", "Switzerland"},
    {"DEN", "丹麦", "Denmark"},
    {"POL", "波兰", "Poland"},
    {"SRB", "塞尔维亚", "Serbia"},
    {"BIH", "波黑", "Bosnia & Herzegovina"},
    {"WAL", "威尔士", "Wales"},
    {"SCO", "苏格兰", "Scotland"},
    {"AUT", "奥地利", "Austria"},
    {"UKR", "乌克兰", "Ukraine"},
    {"TUR", "土耳其", "Türkiye"},
    {"SWE", "瑞典", "Sweden"},
    {"NOR", "挪威", "Norway"},
    {"CZE", "捷克", "Czechia"},
    {"HUN", "匈牙利", "Hungary"},
    {"GRE", "希腊", "Greece"},
    {"ROU", "罗马尼亚", "Romania"},
    {"SVK", "斯洛伐克", "Slovakia"},
    {"SVN", "斯洛文尼亚", "Slovenia"},
    {"IRL", "爱尔兰", "Ireland"},
    {"ISL", "冰岛", "Iceland"},
    {"ALB", "阿尔巴尼亚", "Albania"},
    {"FIN", "芬兰", "Finland"},
    {"GEO", "格鲁吉亚", "Georgia"},
    {"ARG", "阿根廷", "Argentina"},
    {"BRA", "巴西", "Brazil"},
    {"URU", "乌拉圭", "Uruguay"},
    {"COL", "哥伦比亚", "Colombia"},
    {"ECU", "厄瓜多尔", "Ecuador"},
    {"PER", "秘鲁", "Peru"},
    {"CHI", "智利", "Chile"},
    {"PAR", "巴拉圭", "Paraguay"},
    {"VEN", "委内瑞拉", "Venezuela"},
    {"BOL", "玻利维亚", "Bolivia"},
    {"JPN", "日本", "Japan"},
    {"KOR", "韩国", "South Korea"},
    {"AUS", "澳大利亚", "Australia"},
    {"IRN", "伊朗", "Iran"},
    {"KSA", "沙特阿拉伯", "Saudi Arabia"},
    {"QAT", "卡塔尔", "Qatar"},
    {"UZB", "乌兹别克斯坦", "Uzbekistan"},
    {"IRQ", "伊拉克", "Iraq"},
    {"JOR", "约旦", "Jordan"},
    {"UAE", "阿联酋", "United Arab Emirates"},
    {"CHN", "中国", "China PR"},
    {"PRK", "朝鲜", "North Korea"},
    {"OMA", "阿曼", "Oman"},
    {"BHR", "巴林", "Bahrain"},
    {"MAR", "摩洛哥", "Morocco"},
    {"SEN", "塞内加尔", "Senegal"},
    {"GHA", "加纳", "Ghana"},
    {"NGA", "尼日利亚", "Nigeria"},
    {"CMR", "喀麦隆", "Cameroon"},
    {"EGY", "埃及", "Egypt"},
    {"TUN", "突尼斯", "Tunisia"},
    {"ALG", "阿尔及利亚", "Algeria"},
    {"CIV", "科特迪瓦", "Ivory Coast"},
    {"RSA", "南非", "South Africa"},
    {"MLI", "马里", "Mali"},
    {"BFA", "布基纳法索", "Burkina Faso"},
    {"CPV", "佛得角", "Cape Verde"},
    {"COD", "刚果民主共和国", "DR Congo"},
    {"ANG", "安哥拉", "Angola"},
    {"ZAM", "赞比亚", "Zambia"},
    {"GAB", "加蓬", "Gabon"},
    {"CRC", "哥斯达黎加", "Costa Rica"},
    {"PAN", "巴拿马", "Panama"},
    {"JAM", "牙买加", "Jamaica"},
    {"HON", "洪都拉斯", "Honduras"},
    {"CUW", "库拉索", "Curaçao"},
    {"SUR", "苏里南", "Suriname"},
    {"HAI", "海地", "Haiti"},
    {"NZL", "新西兰", "New Zealand"},
}};

// The alias column is compared without folding, so a new row must have its ASCII letters in lower
// case or it can never match. "usa" is listed because codes are not searched as names; without it
// the name "USA" would find nothing. The row count must equal kTeamAliasCount: extra rows do not
// compile, but missing ones become empty aliases, and an empty name would then match one and yield
// an empty code.
const std::array<TeamAlias, kTeamAliasCount> TEAM_ALIASES = {{
    {"turkey", "TUR"},
    {"czech republic", "CZE"},
    {"usa", "USA"},
    {"united states of america", "USA"},
    {"korea republic", "KOR"},
    {"korea dpr", "PRK"},
    {"ir iran", "IRN"},
    {"côte d'ivoire", "CIV"},
    {"cote d'ivoire", "CIV"},
    {"bosnia and herzegovina", "BIH"},
    {"cabo verde", "CPV"},
    {"china", "CHN"},
}};

// base_elo finds rows by code, not by position, so a row out of step with TEAM_TABLE would still
// be found. Missing rows would be filled with an empty code and a rating of 0, and an empty code
// would then get 0 instead of DEFAULT_ELO.
const std::array<BaseElo, kTeamTableSize> BASE_ELO_TABLE = {{
    {"USA", 1835.0}, {"CAN", 1750.0}, {"MEX", 1800.0}, {"FRA", 2085.0}, {"ENG", 2010.0}, {"ESP", 2070.0},
    {"GER", 1960.0}, {"POR", 2000.0}, {"NED", 1995.0}, {"BEL", 1925.0}, {"ITA", 1965.0}, {"CRO", 1935.0},
    {"SUI", 1860.0}, {"DEN", 1850.0}, {"POL", 1775.0}, {"SRB", 1820.0}, {"BIH", 1700.0}, {"WAL", 1760.0},
    {"SCO", 1765.0}, {"AUT", 1810.0}, {"UKR", 1795.0}, {"TUR", 1800.0}, {"SWE", 1780.0}, {"NOR", 1800.0},
    {"CZE", 1760.0}, {"HUN", 1780.0}, {"GRE", 1760.0}, {"ROU", 1730.0}, {"SVK", 1730.0}, {"SVN", 1720.0},
    {"IRL", 1700.0}, {"ISL", 1680.0}, {"ALB", 1680.0}, {"FIN", 1680.0}, {"GEO", 1700.0}, {"ARG", 2105.0},
    {"BRA", 2045.0}, {"URU", 1920.0}, {"COL", 1900.0}, {"ECU", 1790.0}, {"PER", 1750.0}, {"CHI", 1750.0},
    {"PAR", 1720.0}, {"VEN", 1710.0}, {"BOL", 1600.0}, {"JPN", 1850.0}, {"KOR", 1790.0}, {"AUS", 1760.0},
    {"IRN", 1815.0}, {"KSA", 1640.0}, {"QAT", 1680.0}, {"UZB", 1650.0}, {"IRQ", 1650.0}, {"JOR", 1625.0},
    {"UAE", 1620.0}, {"CHN", 1535.0}, {"PRK", 1540.0}, {"OMA", 1600.0}, {"BHR", 1505.0}, {"MAR", 1895.0},
    {"SEN", 1825.0}, {"GHA", 1700.0}, {"NGA", 1785.0}, {"CMR", 1750.0}, {"EGY", 1790.0}, {"TUN", 1740.0},
    {"ALG", 1780.0}, {"CIV", 1740.0}, {"RSA", 1670.0}, {"MLI", 1705.0}, {"BFA", 1680.0}, {"CPV", 1665.0},
    {"COD", 1690.0}, {"ANG", 1600.0}, {"ZAM", 1585.0}, {"GAB", 1600.0}, {"CRC", 1685.0}, {"PAN", 1685.0},
    {"JAM", 1655.0}, {"HON", 1610.0}, {"CUW", 1555.0}, {"SUR", 1510.0}, {"HAI", 1560.0}, {"NZL", 1600.0},
}};
std::optional<std::string> team_code_for_name(std::string_view name)
{
    // Only ASCII letters are folded, here and on the table side. "TüRKIYE" becomes "türkiye" and
    // matches, but "TÜRKIYE" keeps its capital Ü and does not.
    const std::string prepared = ascii_lower(trim_white_space(name));
    for (const auto& team : TEAM_TABLE) {
        if (ascii_lower(team.name_en) == prepared)
            return std::string(team.code);
    }
    // Reached only when no English name matched. For example " Korea Republic " is prepared as
    // "korea republic", which is no English name in the table, and the alias row gives KOR.
    for (const auto& alias : TEAM_ALIASES) {
        if (alias.alias == prepared)
            return std::string(alias.code);
    }
    return std::nullopt;
}

std::string team_code_or_name(std::string_view name)
{
    // An unknown name is passed through rather than reported, so the result is not necessarily a
    // code: " Turkey " gives "TUR", while " Atlantis " gives "Atlantis". An empty or all-blank
    // name gives an empty string.
    if (auto code = team_code_for_name(name))
        return *code;
    return std::string(trim_white_space(name));
}

std::optional<std::string> lookup_team_zh(std::string_view code)
{
    // The table's codes are upper case and compared as stored, so " mex " has to become "MEX"
    // before the scan.
    const std::string prepared = ascii_upper(trim_white_space(code));
    for (const auto& team : TEAM_TABLE) {
        if (team.code == prepared)
            return std::string(team.name_zh);
    }
    return std::nullopt;
}

std::string team_display_name(std::string_view code)
{
    if (auto name = lookup_team_zh(code))
        return *name;
    // The fallback keeps the caller's blanks and case, because the trimmed form exists only inside
    // lookup_team_zh: " xyz " comes back unchanged.
    return std::string(code);
}

double base_elo(std::string_view code)
{
    const std::string prepared = ascii_upper(trim_white_space(code));
    for (const auto& row : BASE_ELO_TABLE) {
        if (row.code == prepared)
            return row.rating;
    }
    // An empty or unknown code ends here and gets 1500.0; the caller cannot tell this from a
    // rating found in the table.
    return DEFAULT_ELO;
}

} // namespace terrace
