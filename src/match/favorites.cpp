/*
 * Keeps favourite team codes in the favorites table. Adding and removing normalize the code the
 * same way first, so both address the same row.
 */
#include "match/favorites.h"

#include "base/app_error.h"
#include "store/database.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

std::string read_favorite_row(const Statement& row)
{
    // One row with broken UTF-8 makes the whole listing fail.
    std::string code = row.text(0);
    if (!is_valid_utf8(code))
        throw AppError::database("invalid UTF-8 text at column index 0");
    return code;
}

} // namespace

std::string normalize_team_code(std::string_view code) { return ascii_upper(trim_white_space(code)); }

std::vector<std::string> list_favorites(Database& database)
{
    return database.with([](Connection& connection) {
        // The code breaks ties between equal created_at values, which keeps the order stable.
        auto query = connection.prepare("SELECT team_code FROM favorites ORDER BY created_at, team_code");
        std::vector<std::string> codes;
        while (query.step())
            codes.push_back(read_favorite_row(query));
        return codes;
    });
}

void add_favorite(Database& database, std::string_view code)
{
    const std::string normalized = normalize_team_code(code);
    // Checked after trimming, so a code of blanks alone is refused too.
    if (normalized.empty())
        throw AppError::invalid_input("球队码不能为空");
    database.with([&](Connection& connection) {
        // OR IGNORE skips a row that would break a uniqueness rule of the table, without an error.
        connection.prepare("INSERT OR IGNORE INTO favorites (team_code) VALUES (?1)").bind(1, normalized).run();
    });
}

bool remove_favorite(Database& database, std::string_view code)
{
    const std::string normalized = normalize_team_code(code);
    return database.with([&](Connection& connection) {
        connection.prepare("DELETE FROM favorites WHERE team_code = ?1").bind(1, normalized).run();
        // The count belongs to the DELETE just run, so it is read on the same connection before
        // any other statement.
        return connection.changes() > 0;
    });
}

} // namespace terrace
