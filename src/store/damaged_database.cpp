#include "store/damaged_database.h"

#include <memory>
#include <system_error>

#include <sqlite3.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "store/schema.h"
#include "store/set_aside.h"

namespace terrace {

namespace {

// Only these two codes speak about the file's content; every other failure (CANTOPEN, PERM,
// READONLY, FULL, IOERR, BUSY, NOMEM...) is about the surroundings and must not cost the user
// their file.
bool is_damage_code(int extended_code)
{
    const int primary = extended_code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool entry_exists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

} // namespace

std::optional<std::string> database_damage(const std::filesystem::path& path)
{
    if (!entry_exists(path))
        return std::nullopt;
    // Absolute, as the opening makes it, so that no build's URI setting can read the name as one.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::nullopt;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(absolute.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (opened != SQLITE_OK || !db)
        return std::nullopt;
    sqlite3_extended_result_codes(db.get(), 1);
    const auto damage_or_nothing = [&]() -> std::optional<std::string> {
        if (is_damage_code(sqlite3_extended_errcode(db.get())))
            return std::string(sqlite3_errmsg(db.get()));
        return std::nullopt;
    };

    // quick_check reads every page and checks each b-tree's structure, skipping only the
    // index-against-table comparison of integrity_check. Its cost grows with the file: about
    // 0.5 ms for app.db's real size (60 KiB, the whole tournament with a pick per match), about
    // 8 ms at a hundred times that (bench/damaged_database_bench.cpp).
    sqlite3_stmt* raw_statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &raw_statement, nullptr) != SQLITE_OK)
        return damage_or_nothing();
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw_statement);
    std::optional<std::string> first_finding;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        const std::string finding = text ? text : "";
        if (finding != "ok" && !first_finding)
            first_finding = "quick_check: " + finding;
    }
    if (rc != SQLITE_DONE)
        return damage_or_nothing();
    return first_finding;
}

std::filesystem::path set_aside_database(const std::filesystem::path& path, std::chrono::system_clock::time_point now)
{
    // The main file moves first: should a companion then fail to move, the next start finds a log
    // without its database and sets that aside too, before SQLite would delete it.
    return set_aside_broken(path, now, {"-wal", "-shm"});
}

Connection open_app_database_or_set_aside(const std::filesystem::path& path, std::chrono::system_clock::time_point now)
{
    if (auto damage = database_damage(path)) {
        const auto moved = set_aside_database(path, now);
        LOG_ERROR(log::kTargetSchema, "数据库文件已损坏（" + *damage + "），已移至 " + moved.string() +
                                          " 并新建数据库；原文件保留，未删除");
    } else if (!entry_exists(path) && entry_exists(std::filesystem::path(path.string() + "-wal"))) {
        // A write-ahead log whose database is gone (deleted by hand, or a set-aside that stopped
        // half-way) is deleted by SQLite when it opens the new, empty file; it may hold the last
        // writes of the old one, so it is kept.
        const auto moved = set_aside_database(path, now);
        LOG_ERROR(log::kTargetSchema, "发现没有数据库文件的预写日志，已移至 " + moved.string() + "-wal");
    }
    return open_app_database(path);
}

} // namespace terrace
