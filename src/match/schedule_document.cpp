/*
 * Converts an openfootball schedule document into team and match records. parse_openfootball reads
 * the JSON body into structures whose fields may be absent; build_team_rows and
 * build_match_records then work from that result independently of each other. The helpers between
 * them turn local date, clock and zone into UTC text, round names into stage keys and group names
 * into bare labels. Where a field is missing or unreadable, these later steps use a fallback, such
 * as midnight, the group stage or an empty text, instead of failing.
 */
#include "match/schedule_document.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <map>

#include "match/kickoff.h"
#include "net/lenient_json.h"
#include "match/teams.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

using lenient_json::Record;
using nlohmann::json;

// An absent list gives nothing, while an empty list gives an empty vector; deciding_goals treats
// both as no result. The element's index is added to the path, so the second goal's path ends in
// "[1]".
std::optional<std::vector<std::int64_t>> read_goals(const Record& record, std::size_t index)
{
    const json* list = record.list(index);
    if (!list)
        return std::nullopt;
    std::vector<std::int64_t> goals;
    goals.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        goals.push_back(lenient_json::integer_element((*list)[i], record.path(index) + "[" + std::to_string(i) + "]"));
    return goals;
}

OfScore read_score(const json& value, const std::string& path)
{
    // The positional form [ft] of earlier documents stays valid: `et` is an optional second place.
    const Record record(value, {"ft", "et"}, 1, path);
    // The indices are places in the key list above, 0 for `ft` and 1 for `et`.
    return {read_goals(record, 0), read_goals(record, 1)};
}

// The goals that decide the match: after extra time when the document has them, else after the
// 90 minutes. Nothing when neither holds two numbers; further numbers are ignored.
const std::vector<std::int64_t>* deciding_goals(const std::optional<OfScore>& score)
{
    if (!score)
        return nullptr;
    // Extra time is tried first: with `et` 2-1 and `ft` 1-1 the match counts as 2-1. An `et` list
    // with a single number is passed over in favour of `ft`.
    for (const auto* goals : {&score->et, &score->ft}) {
        // The returned pointer refers into the caller's score, so it must not outlive the document
        // entry.
        if (*goals && (*goals)->size() >= 2)
            return &**goals;
    }
    return nullptr;
}

OfMatch read_match(const json& value, const std::string& path)
{
    // The numbers used below are places in this key list, so adding or moving a key means
    // renumbering the reads.
    const Record record(value, {"num", "round", "date", "time", "team1", "team2", "score", "group", "ground"}, 9, path);
    OfMatch match;
    match.num = record.integer(0);
    match.round = record.text(1);
    match.date = record.text(2);
    match.time = record.text(3);
    match.team1 = record.text(4);
    match.team2 = record.text(5);
    // Without a score record the field stays empty, and build_match_records then leaves the match
    // scheduled.
    if (const json* score = record.record(6))
        match.score = read_score(*score, record.path(6));
    match.group = record.text(7);
    match.ground = record.text(8);
    return match;
}

// Splits at runs of (Unicode) white space, dropping empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text)
{
    std::vector<std::string_view> pieces;
    // With both ends trimmed here, a size difference in the loop below can come only from white
    // space at the front of the rest. The first byte therefore always belongs to the piece, and
    // each round makes progress. "13:00 UTC-6" splits into "13:00" and "UTC-6".
    text = trim_white_space(text);
    while (!text.empty()) {
        std::size_t end = 0;
        // Advance one byte at a time until the rest starts with white space; trimming the rest
        // tells whether it does without a second table of white-space characters.
        while (end < text.size() && trim_white_space(text.substr(end)).size() == text.size() - end)
            ++end;
        pieces.push_back(text.substr(0, end));
        text = trim_white_space(text.substr(end));
    }
    return pieces;
}

// An unsigned decimal number with an optional leading '+', as a clock field is written.
std::optional<std::uint64_t> parse_unsigned(std::string_view text)
{
    // Only one '+' is taken off, so "+" alone and "++5" are both refused, as is any '-'.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying whether value * 10 + digit still fits; afterwards the wrapped
        // result could not be told from a real one.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A digits-only field of a zone offset (its signs are already removed).
std::optional<std::int64_t> parse_offset_field(std::string_view text)
{
    const auto value = parse_unsigned(text);
    // A larger number would not fit the signed result, so it counts as unreadable.
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// "YYYY-MM-DD" with fixed digit counts naming a real calendar day.
std::optional<std::chrono::sys_days> parse_calendar_date(std::string_view text)
{
    // The length is tested first, which keeps every index used below inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    // Start and length of year, month and day.
    const std::pair<std::size_t, std::size_t> spans[3] = {{0, 4}, {5, 2}, {8, 2}};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t i = spans[f].first; i < spans[f].first + spans[f].second; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    }
    const std::chrono::year_month_day day{std::chrono::year(fields[0]), std::chrono::month(fields[1]),
                                          std::chrono::day(fields[2])};
    // Digits alone do not make a date: 2026-02-30 gets this far and is refused here.
    if (!day.ok())
        return std::nullopt;
    return std::chrono::sys_days(day);
}

// The zone's offset east of UTC in seconds; nothing when it is out of any real range.
std::optional<std::int64_t> zone_offset_seconds(std::string_view zone)
{
    // A missing zone, a bare "UTC" and any other zone name count as offset 0. Excluding the bare
    // form also guarantees that `rest` has a first character to look at.
    if (!(zone.starts_with("UTC") || zone.starts_with("utc")) || zone.size() == 3)
        return 0;
    std::string_view rest = zone.substr(3);
    // The first character alone decides the sign; the loop then drops every leading sign.
    const bool negative = rest.front() == '-';
    while (!rest.empty() && (rest.front() == '+' || rest.front() == '-'))
        rest.remove_prefix(1);
    const auto colon = rest.find(':');
    // Without a colon the whole rest is the hours and the minutes are 0: "UTC-6" gives 6 and 0,
    // "UTC+5:30" gives 5 and 30.
    const auto hours = parse_offset_field(rest.substr(0, colon));
    const auto minutes = parse_offset_field(colon == std::string_view::npos ? "0" : rest.substr(colon + 1));
    // An unreadable offset is treated as UTC, unlike a readable one out of range, which returns
    // nothing and makes the caller fall back to midnight.
    if (!hours || !minutes)
        return 0;
    // Anything of a day or more is out of range; checking the parts first also keeps the
    // multiplication below from overflowing.
    if (*hours >= 24 || *minutes >= 1440)
        return std::nullopt;
    // "UTC+5:30" gives 18000 + 1800 = 19800. The sum needs its own limit because the parts can
    // pass singly: 23 hours and 60 minutes make exactly 86400 and are refused.
    const std::int64_t magnitude = *hours * 3600 + *minutes * 60;
    if (magnitude >= 86400)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

// The date text is not checked. An empty one gives "T00:00:00Z", which parse_kickoff does not
// accept, so the match is never today's nor the next one.
std::string midnight_form(std::string_view date) { return std::string(date) + "T00:00:00Z"; }

} // namespace

OpenfootballDoc parse_openfootball(std::string_view body)
{
    const json root = lenient_json::parse_strict(body, {kScheduleMaxItems, kScheduleMaxTextChars});
    const Record record(root, {"name", "matches"}, 1, "$");
    OpenfootballDoc document;
    document.name = record.text(0);
    // A document without a match list yields an empty vector, and both builders then return no
    // rows.
    if (const json* matches = record.list(1)) {
        document.matches.reserve(matches->size());
        for (std::size_t i = 0; i < matches->size(); ++i)
            document.matches.push_back(read_match((*matches)[i], record.path(1) + "[" + std::to_string(i) + "]"));
    }
    return document;
}

std::string compose_utc_kickoff(const std::optional<std::string>& date, const std::optional<std::string>& time)
{
    const std::string_view day_text = trim_white_space(date ? std::string_view(*date) : std::string_view());
    const auto day = parse_calendar_date(day_text);
    // An unreadable date is kept as text, so the stored kickoff still shows what the document
    // said.
    if (!day)
        return midnight_form(day_text);

    // The first piece is the clock, the second the zone, and further pieces are ignored. The views
    // point into the caller's `time` string.
    const auto pieces = split_white_space(time ? std::string_view(*time) : std::string_view());
    const std::string_view clock = pieces.empty() ? std::string_view("00:00") : pieces[0];
    const std::string_view zone = pieces.size() > 1 ? pieces[1] : std::string_view();

    const auto colon = clock.find(':');
    // A clock without a colon is a bare hour: "13" means 13:00.
    std::string_view minute_text = "0";
    if (colon != std::string_view::npos) {
        minute_text = clock.substr(colon + 1);
        minute_text = minute_text.substr(0, minute_text.find(':'));  // seconds are ignored
    }
    const auto hour = parse_unsigned(clock.substr(0, colon));
    const auto minute = parse_unsigned(minute_text);
    // An unreadable or impossible clock, such as "TBD" or "24:00", counts as midnight local time.
    // The zone still applies, so "TBD UTC-6" becomes 06:00 UTC.
    std::int64_t clock_seconds = 0;
    if (hour && minute && *hour < 24 && *minute < 60)
        clock_seconds = static_cast<std::int64_t>(*hour * 3600 + *minute * 60);

    const auto offset = zone_offset_seconds(zone);
    if (!offset)
        return midnight_form(day_text);

    using namespace std::chrono;
    // The offset is east of UTC and so is subtracted: 20:00 at UTC-6 is 72000 + 21600 = 93600
    // seconds, which is 02:00 on the next day. Clock and offset are each under a day, so the date
    // moves by one day at most.
    const sys_seconds utc = sys_seconds(*day) + seconds(clock_seconds - *offset);
    const sys_days utc_day = floor<days>(utc);
    const year_month_day ymd(utc_day);
    const int year = static_cast<int>(ymd.year());
    // The shift can push a date at either end of the calendar out of the four-digit years; the
    // midnight form keeps the original date instead.
    if (year < 0 || year > 9999)
        return midnight_form(day_text);
    // utc_day was floored, so this difference lies between zero and one day, before 1970 as well.
    const hh_mm_ss<seconds> clock_of_day(utc - utc_day);
    char text[32];
    // Zero-padded fields make text order equal time order, which load_matches relies on when it
    // sorts by this column.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", year, static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<long>(clock_of_day.hours().count()),
                  static_cast<long>(clock_of_day.minutes().count()), static_cast<long>(clock_of_day.seconds().count()));
    return text;
}

std::string stage_from_round(const std::optional<std::string>& round)
{
    const std::string text = ascii_lower(round ? std::string_view(*round) : std::string_view());
    // The first match wins, so "final" must stay last: "Semi-finals" and "Quarter-finals" contain
    // it too. Needles must be lower case, like the text they are sought in. A round such as
    // "Matchday 1", or none at all, falls through to the group stage.
    static constexpr std::pair<std::string_view, const char*> kRules[] = {
        {"third", kStageThirdPlace},         {"semi", kStageSemi},
        {"quarter", kStageQuarter},          {"round of 16", kStageRoundOf16},
        {"round-of-16", kStageRoundOf16},    {"round of 32", kStageRoundOf32},
        {"round-of-32", kStageRoundOf32},    {"final", kStageFinal},
    };
    for (const auto& [needle, stage] : kRules) {
        if (text.find(needle) != std::string::npos)
            return stage;
    }
    return kStageGroup;
}

std::string strip_group_prefix(const std::optional<std::string>& group)
{
    if (!group)
        return {};
    // "Group A" becomes "A". The prefix is case-sensitive and includes its blank, so "group A"
    // stays whole, and so does a lone "Group", whose trailing blank has been trimmed away.
    std::string_view text = trim_white_space(*group);
    if (text.starts_with("Group "))
        text.remove_prefix(6);
    return std::string(text);
}

std::vector<Team> build_team_rows(const OpenfootballDoc& document)
{
    std::map<std::string, std::string> groups;  // code -> first group label seen
    for (const auto& entry : document.matches) {
        const std::string label = strip_group_prefix(entry.group);
        // Entries without a group, as knockout matches may be, add no team.
        if (label.empty())
            continue;
        for (const auto* name : {&entry.team1, &entry.team2}) {
            if (!*name)
                continue;
            // A name that has no code produces no row. emplace leaves an existing entry alone,
            // which is what keeps the first label.
            if (auto code = team_code_for_name(**name))
                groups.emplace(*code, label);
        }
    }
    std::vector<Team> rows;
    rows.reserve(groups.size());
    // The map holds each code once and in sorted order, so the rows come out without repeated keys
    // and in the same order every time.
    for (const auto& [recorded, label] : groups) {
        Team team;
        team.code = ascii_upper(trim_white_space(recorded));
        // A team without a Chinese name shows its code instead, and the English name below starts
        // from the same fallback until the table supplies one.
        team.name_zh = lookup_team_zh(team.code).value_or(team.code);
        team.name_en = team.code;
        for (const auto& info : TEAM_TABLE) {
            if (info.code == team.code) {
                team.name_en = std::string(info.name_en);
                break;
            }
        }
        team.group = label;
        rows.push_back(std::move(team));
    }
    return rows;
}

std::vector<Match> build_match_records(const OpenfootballDoc& document)
{
    std::vector<Match> records;
    records.reserve(document.matches.size());
    for (std::size_t i = 0; i < document.matches.size(); ++i) {
        const OfMatch& entry = document.matches[i];
        Match match;
        // An entry without a number takes its place in the list counted from 1, so the third one
        // gets id 3.
        match.id = entry.num.value_or(static_cast<std::int64_t>(i + 1));
        match.utc_kickoff = compose_utc_kickoff(entry.date, entry.time);
        match.beijing_kickoff = format_local_kickoff(match.utc_kickoff);
        match.stage = stage_from_round(entry.round);
        match.group = strip_group_prefix(entry.group);
        // team_code_or_name works on whatever name is given; an absent team becomes an empty text.
        match.home = entry.team1 ? team_code_or_name(*entry.team1) : std::string();
        match.away = entry.team2 ? team_code_or_name(*entry.team2) : std::string();
        // The score alone decides the status: two goals make the match finished, otherwise it
        // keeps the default, scheduled, with both scores absent. Live and postponed are never set
        // here. deciding_goals guarantees at least two numbers, so both indices are valid.
        if (const auto* goals = deciding_goals(entry.score)) {
            match.home_score = (*goals)[0];
            match.away_score = (*goals)[1];
            match.status = MatchStatus::Finished;
        }
        match.venue = entry.ground.value_or(std::string());
        records.push_back(std::move(match));
    }
    return records;
}

} // namespace terrace
