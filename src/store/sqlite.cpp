/*
 * Wraps SQLite handles in two move-only owners and turns failing result codes into
 * AppError::database. Connection::open configures the handle, prepare hands out Statements, and
 * these are bound, stepped and read column by column. A Statement keeps the raw handle rather than
 * the Connection, so moving the Connection leaves it valid.
 */
#include "store/sqlite.h"

#include <sqlite3.h>

#include "base/app_error.h"

namespace terrace {

namespace {

// How long SQLite keeps retrying a lock held by another connection before it reports busy.
constexpr int kBusyTimeoutMs = 5000;

// SQLite keeps only the latest error per handle, so call this before anything else uses `db`. The
// handle is null when SQLite could not allocate one.
[[noreturn]] void throw_db(sqlite3* db)
{
    throw AppError::database(db ? sqlite3_errmsg(db) : "out of memory");
}

} // namespace

Connection Connection::open(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // sqlite3_open_v2 hands back a handle even when it fails; the Connection closes it either way.
    Connection connection(raw);
    if (rc != SQLITE_OK)
        throw_db(raw);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Debian's SQLite leaves foreign keys off by default; the connection is meant to behave with
    // them on, so say so explicitly.
    connection.exec("PRAGMA foreign_keys = ON");
    // Comes after the time-out because the switch may have to wait for a lock. exec drops the row
    // naming the resulting mode, so an in-memory database keeps its own mode without an error.
    connection.exec("PRAGMA journal_mode = WAL");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return connection;
}

Connection::Connection(Connection&& other) noexcept : m_db(other.m_db), m_data_version(other.m_data_version)
{
    other.m_db = nullptr;
    other.m_data_version = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    // Self-assignment would otherwise close the handle it is about to keep.
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_data_version = other.m_data_version;
        other.m_db = nullptr;
        other.m_data_version = nullptr;
    }
    return *this;
}

Connection::~Connection() { release(); }

void Connection::release() noexcept
{
    // Both calls accept null, so a moved-from Connection is released without effect.
    // sqlite3_close_v2 puts off the real close until remaining statements are finalized, so a
    // Statement may outlive its Connection.
    sqlite3_finalize(m_data_version);
    m_data_version = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Connection::exec(std::string_view sql)
{
    // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string detail = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        throw AppError::database(std::move(detail));
    }
}

Statement Connection::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so no terminator is needed. Only the first statement in the text is
    // compiled.
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw_db(m_db);
    return Statement(m_db, stmt);
}

int Connection::changes() const { return sqlite3_changes(m_db); }

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(m_db); }

std::int64_t Connection::outside_data_version()
{
    if (!m_data_version && sqlite3_prepare_v3(m_db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                              &m_data_version, nullptr) != SQLITE_OK)
        throw_db(m_db);
    // Reset straight after the row is read, so the kept statement never holds a read open.
    const int rc = sqlite3_step(m_data_version);
    // Must be read before the reset ends the row. Without a row the value is meaningless, and the
    // check of `rc` below discards it.
    const std::int64_t version = sqlite3_column_int64(m_data_version, 0);
    sqlite3_reset(m_data_version);
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE sets no error text, so this case brings its own.
        if (rc == SQLITE_DONE)
            throw AppError::database("PRAGMA data_version returned no row");
        throw_db(m_db);
    }
    return version;
}

std::string Connection::error_message() const { return sqlite3_errmsg(m_db); }

void Connection::rollback_quietly() noexcept
{
    // The result is ignored: SQLite may have rolled back by itself already, and the exception
    // under way matters more.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::check_bind(int rc)
{
    if (rc != SQLITE_OK)
        throw_db(m_db);
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may die before step.
    check_bind(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    check_bind(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    check_bind(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw_db(m_db);
}

void Statement::run()
{
    // Any rows are discarded; stepping to the end is what completes the statement.
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // A reset alone keeps the old values; after clearing, a parameter not bound again is NULL.
    sqlite3_clear_bindings(m_stmt);
}

void Statement::check_column(int column, int expected_type) const
{
    if (column < 0 || column >= sqlite3_column_count(m_stmt))
        throw AppError::database("column index " + std::to_string(column) + " out of range");
    // Checked before reading because SQLite converts silently: the text '12' read as an integer
    // would give 12 instead of an error.
    const int type = sqlite3_column_type(m_stmt, column);
    if (type != expected_type) {
        throw AppError::database("invalid column type at index " + std::to_string(column) + ", name: "
                                 + sqlite3_column_name(m_stmt, column));
    }
}

std::string Statement::text(int column) const
{
    check_column(column, SQLITE_TEXT);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The byte count is asked for after the text, once any conversion is done, and keeps embedded
    // NULs.
    return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::int64_t Statement::integer(int column) const
{
    check_column(column, SQLITE_INTEGER);
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::optional<std::string> Statement::optional_text(int column) const
{
    // NULL is handled first because text() would reject it as a wrong type; other types still
    // throw.
    if (is_null(column))
        return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const
{
    if (is_null(column))
        return std::nullopt;
    return integer(column);
}

} // namespace terrace
