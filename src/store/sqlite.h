#pragma once
// A thin RAII layer over SQLite: one Connection owns its handle, a Statement owns its prepared
// statement. Every failure becomes AppError::database carrying SQLite's own message, so the
// callers never see a result code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace terrace {

class Statement;

class Connection {
public:
    // Opens read-write, created when missing, URI names accepted, no SQLite-internal mutex
    // (the lock of Database serialises all use); extended result codes on, busy time-out
    // 5000 ms, WAL, then the busy time-out again. Throws AppError::database.
    static Connection open(const std::string& path);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs one or more statements without parameters, each committed on its own.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; anything thrown rolls back and propagates.
    // A COMMIT that fails (a deferred constraint, a full disk) can leave the transaction open, and
    // every later BEGIN on this connection would then fail; it is rolled back as well.
    template <class Body>
    void transaction(Body&& body)
    {
        exec("BEGIN IMMEDIATE");
        try {
            body();
            exec("COMMIT");
        } catch (...) {
            rollback_quietly();
            throw;
        }
    }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // Rows changed by every INSERT, UPDATE or DELETE of this connection since it opened.
    std::int64_t total_changes() const;
    // SQLite's PRAGMA data_version: changes whenever another connection (or process) commits
    // to the database file. Throws AppError::database. The statement is prepared once and kept:
    // the lock publishes the mark on every release, so this runs after every statement sequence.
    std::int64_t outside_data_version();
    std::string error_message() const;
    sqlite3* handle() const { return m_db; }

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    void rollback_quietly() noexcept;
    void release() noexcept;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_data_version = nullptr;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as ?1, ?2 ... in the SQL text.
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, std::nullopt_t);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Advances to the next row: true while a row is available, false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    // Column readers for the current row; a NULL or a value of another type is a Database error
    // for the non-optional readers.
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;
    bool is_null(int column) const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    void check_bind(int rc);
    void check_column(int column, int expected_type) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace terrace
