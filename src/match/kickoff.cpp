/*
 * Reads kickoff text into a UTC instant and answers questions about it in Beijing time.
 * parse_kickoff trims the text and gives it first to the parser that demands a zone, then to the
 * one for zone-less forms; both walk it with a Scanner, field by field. Formatting, the same-day
 * test and the still-in-play test all start from that parsed instant and each have their own
 * answer for text that does not parse. Nothing is kept between calls.
 */
#include "match/kickoff.h"

#include <cstdio>

#include "match/text_fold.h"

namespace terrace {

namespace {

using namespace std::chrono;

// A cursor over the trimmed text that reads fixed-width fields and single characters.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    // Moves the cursor only on success. On failure `value` may already be changed: two digits
    // wanted from "1x" leave it at 1, so callers must not use it after false.
    bool digits(int count, int& value)
    {
        if (m_pos + static_cast<std::size_t>(count) > m_text.size())
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        m_pos += static_cast<std::size_t>(count);
        return true;
    }
    // The one-character view points at the parameter itself, which lives until one_of has
    // returned.
    bool literal(char expected) { return one_of(std::string_view(&expected, 1)) != '\0'; }
    // Consumes one of `choices` and returns it, or '\0' when the next character is none of them.
    char one_of(std::string_view choices)
    {
        if (m_pos < m_text.size() && choices.find(m_text[m_pos]) != std::string_view::npos)
            return m_text[m_pos++];
        return '\0';
    }
    bool peek_digit() const { return m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; }
    bool at_end() const { return m_pos == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct Civil {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads "YYYY-MM-DD" and returns the date's day count, or nothing for an impossible date.
std::optional<sys_days> read_date(Scanner& in, Civil& civil)
{
    if (!in.digits(4, civil.year) || !in.literal('-') || !in.digits(2, civil.month) || !in.literal('-')
        || !in.digits(2, civil.day))
        return std::nullopt;
    const year_month_day date{year{civil.year}, month{static_cast<unsigned>(civil.month)},
                              day{static_cast<unsigned>(civil.day)}};
    // The check has to precede the conversion: 2023-02-29 has the right shape, and sys_days would
    // silently turn it into 1 March.
    if (!date.ok())
        return std::nullopt;
    return sys_days(date);
}

bool clock_in_range(const Civil& civil)
{
    // Fields come from unsigned digits, so only upper bounds need testing. A leap second written
    // as :60 is refused.
    return civil.hour <= 23 && civil.minute <= 59 && civil.second <= 59;
}

std::optional<KickoffInstant> parse_rfc3339(std::string_view text)
{
    Scanner in(text);
    Civil civil;
    const auto date = read_date(in, civil);
    if (!date || !in.one_of("Tt ") || !in.digits(2, civil.hour) || !in.literal(':') || !in.digits(2, civil.minute)
        || !in.literal(':') || !in.digits(2, civil.second) || !clock_in_range(civil))
        return std::nullopt;
    std::int32_t nanos = 0;
    // The fraction is scaled to nine places: ".5" reads as 5 with one place used, and eight
    // multiplications by ten make it 500000000. Nine digits at most also keep the value within 32
    // bits.
    if (in.literal('.')) {
        if (!in.peek_digit())
            return std::nullopt;
        // Digits beyond the ninth are read and dropped: the instant keeps nanoseconds.
        int place = 0;
        while (in.peek_digit()) {
            int digit = 0;
            in.digits(1, digit);
            if (place < 9)
                nanos = nanos * 10 + digit;
            ++place;
        }
        for (; place < 9; ++place)
            nanos *= 10;
    }
    seconds offset{0};
    if (!in.one_of("Zz")) {
        const char sign = in.one_of("+-");
        int hours = 0;
        int minutes = 0;
        if (!sign || !in.digits(2, hours) || !in.literal(':') || !in.digits(2, minutes) || hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together, so "-03:30" is minus 210 minutes.
        offset = std::chrono::hours{hours} + std::chrono::minutes{minutes};
        if (sign == '-')
            offset = -offset;
    }
    if (!in.at_end())
        return std::nullopt;
    // The written time is local to its offset, so the offset is subtracted: 20:00:00+08:00 becomes
    // 12:00:00 UTC.
    const auto local = *date + hours{civil.hour} + minutes{civil.minute} + seconds{civil.second};
    return KickoffInstant{local - offset, nanos};
}

// The three zone-less forms, tried in order; each must consume the whole text.
std::optional<KickoffInstant> parse_naive(std::string_view text)
{
    // Every attempt starts with a new Scanner and Civil, because a failed one leaves the cursor
    // part way through the text.
    for (const char separator : {'T', ' '}) {
        Scanner in(text);
        Civil civil;
        const auto date = read_date(in, civil);
        if (date && in.literal(separator) && in.digits(2, civil.hour) && in.literal(':') && in.digits(2, civil.minute)
            && in.literal(':') && in.digits(2, civil.second) && in.at_end() && clock_in_range(civil))
            return KickoffInstant{*date + hours{civil.hour} + minutes{civil.minute} + seconds{civil.second}, 0};
    }
    // The form without seconds takes only 'T'; "2026-06-11 20:00" with a blank does not parse.
    Scanner in(text);
    Civil civil;
    const auto date = read_date(in, civil);
    if (date && in.literal('T') && in.digits(2, civil.hour) && in.literal(':') && in.digits(2, civil.minute)
        && in.at_end() && clock_in_range(civil))
        return KickoffInstant{*date + hours{civil.hour} + minutes{civil.minute}, 0};
    return std::nullopt;
}

sys_days beijing_day(sys_seconds instant)
{
    // Shifting before flooring moves the day boundary to 16:00 UTC: 16:30 UTC on the 11th is 00:30
    // on the 12th. floor also gives the right day before 1970, where truncation would round up.
    return floor<days>(instant + seconds{BEIJING_OFFSET_SECONDS});
}

} // namespace

KickoffInstant KickoffInstant::from(system_clock::time_point time)
{
    // floor keeps `nanos` non-negative before 1970 too: a quarter second before the epoch is
    // second -1 plus 750000000. The member-by-member comparison relies on that.
    const auto whole = std::chrono::floor<std::chrono::seconds>(time);
    return {std::chrono::sys_seconds{whole.time_since_epoch()},
            static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(time - whole).count())};
}

system_clock::time_point system_clock_now() { return system_clock::now(); }

std::optional<KickoffInstant> parse_kickoff(std::string_view text)
{
    const auto trimmed = trim_white_space(text);
    // No text fits both parsers: this one needs a 'Z' or an offset after the seconds, while the
    // other needs the text to end without one.
    if (auto instant = parse_rfc3339(trimmed))
        return instant;
    return parse_naive(trimmed);
}

std::string format_local_kickoff(std::string_view text)
{
    const auto instant = parse_kickoff(text);
    if (!instant)
        return std::string(text);
    const auto local = instant->seconds + seconds{BEIJING_OFFSET_SECONDS};
    const auto day_start = floor<days>(local);
    const year_month_day date{day_start};
    const hh_mm_ss clock{local - day_start};
    // The usual result takes 16 characters; the spare room covers a year that the shift carries to
    // 10000.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
    return buffer;
}

bool is_today_local(std::string_view text, system_clock::time_point now)
{
    const auto instant = parse_kickoff(text);
    if (!instant)
        return false;
    return beijing_day(instant->seconds) == beijing_day(KickoffInstant::from(now).seconds);
}

bool may_be_in_play(std::string_view kickoff, system_clock::time_point now)
{
    const auto instant = parse_kickoff(kickoff);
    if (!instant)
        return true;
    // Whole minutes leave the fraction untouched, so it is carried over. The end itself still
    // counts: a kickoff at 18:00 may be in play up to and including 21:20.
    const KickoffInstant ends{instant->seconds + kLongestMatch, instant->nanos};
    return KickoffInstant::from(now) <= ends;
}

} // namespace terrace
