#pragma once
// The user's favourite teams in table `favorites`: plain normalised codes, oldest first. Each
// operation holds the database lock for its one statement.

#include <string>
#include <string_view>
#include <vector>

namespace terrace {

class Database;

// White space trimmed at both ends, ASCII letters upper-cased, everything else unchanged.
std::string normalize_team_code(std::string_view code);

// Oldest first; codes added within the same second in code order.
std::vector<std::string> list_favorites(Database& database);

// Stores the normalised code unless it is already a favourite (which then keeps its place).
// An empty normalised code throws AppError::invalid_input before the database is touched; any
// other text is stored, known team or not.
void add_favorite(Database& database, std::string_view code);

// Whether a row was removed.
bool remove_favorite(Database& database, std::string_view code);

} // namespace terrace
