// The RAII layer over SQLite: column readers, parameter binding and transactions, on a real file.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "store/sqlite.h"
#include "temp_dir.h"

namespace terrace {
namespace {

// Runs small SQL statements against a database file and compares what comes back: typed column
// reads, bound parameters, error texts and the effect of transactions. GoogleTest builds a new
// fixture object for each test, so a test creates the tables it needs itself. Values go in through
// prepare and bind, and a row is read only after step() has returned true. Failures arrive as
// AppError, whose full message is compared, while count() shows what a transaction left in a
// table.
class SqliteTest : public ::testing::Test {
protected:
    Connection& db() { return *m_connection; }

    // The table name is joined into the SQL because SQLite cannot bind an identifier, so pass only
    // fixed names. count(*) yields one row even for an empty table, which is why the result of
    // step() is not checked.
    std::int64_t count(const char* table)
    {
        auto query = db().prepare(std::string("SELECT count(*) FROM ") + table);
        query.step();
        return query.integer(0);
    }

    // Must stay declared before m_connection: the connection's initializer uses this path, and
    // members are destroyed in reverse order, so the connection goes before the directory object.
    testing::TempDir m_dir;
    std::optional<Connection> m_connection{Connection::open((m_dir.path() / "test.db").string())};
};

// Which reader accepts which stored value; a refusal is a Database error naming the column.
TEST_F(SqliteTest, ReadersAcceptOnlyTheirOwnTypeAndReportTheColumn)
{
    enum class Reader { Text, Integer, OptionalText, OptionalInteger };
    struct Case {
        const char* select;
        Reader reader;
        const char* expected;  // the value read, "nullopt", or the error message
    };
    // Readers do not convert: '5' is refused as an integer, 1.5 is not truncated to 1, and 5 is
    // not turned into text. NULL is accepted only by the optional readers. The alias v supplies
    // the column name that the error message repeats.
    const Case cases[] = {
        {"SELECT 'abc' AS v", Reader::Text, "abc"},
        {"SELECT '' AS v", Reader::Text, ""},
        {"SELECT 42 AS v", Reader::Integer, "42"},
        {"SELECT -9223372036854775808 AS v", Reader::Integer, "-9223372036854775808"},
        {"SELECT NULL AS v", Reader::OptionalText, "nullopt"},
        {"SELECT NULL AS v", Reader::OptionalInteger, "nullopt"},
        {"SELECT 'x' AS v", Reader::OptionalText, "x"},
        {"SELECT 7 AS v", Reader::OptionalInteger, "7"},
        {"SELECT NULL AS v", Reader::Text, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT NULL AS v", Reader::Integer, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT '5' AS v", Reader::Integer, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT 1.5 AS v", Reader::Integer, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT 5 AS v", Reader::Text, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT 5 AS v", Reader::OptionalText, "数据库错误: invalid column type at index 0, name: v"},
        {"SELECT x'00ff' AS v", Reader::Text, "数据库错误: invalid column type at index 0, name: v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        auto query = db().prepare(c.select);
        ASSERT_TRUE(query.step());
        std::string got;
        try {
            switch (c.reader) {
            case Reader::Text: got = query.text(0); break;
            case Reader::Integer: got = std::to_string(query.integer(0)); break;
            case Reader::OptionalText: got = query.optional_text(0).value_or("nullopt"); break;
            case Reader::OptionalInteger: {
                auto value = query.optional_integer(0);
                got = value ? std::to_string(*value) : "nullopt";
                break;
            }
            }
        } catch (const AppError& e) {
            // Value and error message both end up in got, so a reader that wrongly accepts a value
            // fails the comparison below just as a wrong message does.
            EXPECT_EQ(e.kind(), ErrorKind::Database);
            got = e.message();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SqliteTest, ColumnOutsideTheRowIsADatabaseError)
{
    auto query = db().prepare("SELECT 1");
    ASSERT_TRUE(query.step());
    // The row has one column, so 0 is the only valid index; 1 is just past the end and -1 lies
    // before the start.
    for (int column : {1, -1}) {
        SCOPED_TRACE(column);
        try {
            query.integer(column);
            ADD_FAILURE() << "read a column that does not exist";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), "数据库错误: column index " + std::to_string(column) + " out of range");
        }
    }
}

// Bound values are stored byte for byte, whatever they contain; nothing is read as SQL.
TEST_F(SqliteTest, BoundValuesRoundTripUnchanged)
{
    db().exec("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, n INTEGER)");
    // The explicit length 10 keeps the whole "nul\0inside" (3 + 1 + 6 bytes); built from the
    // literal alone, the string would end at "nul".
    const std::string hostile_texts[] = {
        "",
        "'); DROP TABLE t; --",
        std::string("nul\0inside", 10),
        "invalid \xff\xfe utf-8",
        "看台 Terrace",
        std::string(100000, 'x'),
    };
    int id = 0;
    for (const auto& text : hostile_texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ++id;
        db().prepare("INSERT INTO t (id, s) VALUES (?1, ?2)").bind(1, id).bind(2, text).run();
        auto query = db().prepare("SELECT s FROM t WHERE id = ?1");
        query.bind(1, id);
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.text(0), text);
    }
    // Six texts give six rows. Had the DROP TABLE text run as SQL, the table would be gone and
    // this query would throw.
    EXPECT_EQ(count("t"), id);

    const std::optional<std::int64_t> numbers[] = {INT64_MIN, INT64_MAX, 0, std::nullopt};
    for (const auto& number : numbers) {
        SCOPED_TRACE(number ? std::to_string(*number) : "null");
        auto insert = db().prepare("INSERT INTO t (n) VALUES (?1)");
        insert.bind(1, number).run();
        // The insert names no id, so SQLite picks one, and last_insert_rowid() finds that row on
        // the same connection.
        auto query = db().prepare("SELECT n FROM t WHERE id = last_insert_rowid()");
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.optional_integer(0), number);
    }
}

TEST_F(SqliteTest, ParameterOutsideTheStatementIsADatabaseError)
{
    auto query = db().prepare("SELECT ?1");
    try {
        query.bind(2, "x");
        ADD_FAILURE() << "bound a parameter that does not exist";
    } catch (const AppError& e) {
        // SQLite uses this "column index" wording for a parameter number out of range too.
        EXPECT_EQ(e.message(), "数据库错误: column index out of range");
    }
}

TEST_F(SqliteTest, FailingStatementsCarrySqlitesText)
{
    struct Case {
        const char* sql;
        const char* message;
    };
    // The last case holds two statements: exec must get past the successful CREATE TABLE and still
    // report the failing INSERT.
    const Case cases[] = {
        {"SELECT * FROM missing", "数据库错误: no such table: missing"},
        {"SELEC 1", "数据库错误: near \"SELEC\": syntax error"},
        {"CREATE TABLE k (a TEXT NOT NULL); INSERT INTO k VALUES (NULL)", "数据库错误: NOT NULL constraint failed: k.a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db().exec(c.sql);
            ADD_FAILURE() << "ran";
        } catch (const AppError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Database);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(SqliteTest, TransactionCommitsOrRollsBackAsAWhole)
{
    db().exec("CREATE TABLE t (id INTEGER PRIMARY KEY)");

    EXPECT_THROW(db().transaction([&] {
        db().exec("INSERT INTO t VALUES (1)");
        throw AppError::invalid_input("stop");
    }),
                 AppError);
    EXPECT_EQ(count("t"), 0);

    // Inserting id 1 again would break the primary key if the first attempt had left its row
    // behind.
    db().transaction([&] {
        db().exec("INSERT INTO t VALUES (1)");
        db().exec("INSERT INTO t VALUES (2)");
    });
    EXPECT_EQ(count("t"), 2);
}

// A deferred constraint fails at COMMIT and SQLite keeps the transaction open; the connection must
// come back usable rather than refuse every later transaction.
TEST_F(SqliteTest, FailedCommitLeavesNoOpenTransactionBehind)
{
    // SQLite does not enforce foreign keys by default, so this test also depends on the opened
    // connection having them switched on.
    db().exec("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
              "CREATE TABLE child (id INTEGER PRIMARY KEY, "
              "parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");

    try {
        // The INSERT itself succeeds and the callback returns normally; the error appears only at
        // COMMIT, so rolling back on a callback exception alone would not cover it.
        db().transaction([&] { db().exec("INSERT INTO child VALUES (1, 99)"); });
        ADD_FAILURE() << "committed a broken reference";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "数据库错误: FOREIGN KEY constraint failed");
    }
    // A transaction still open on this connection would show its own pending row and give 1 here.
    EXPECT_EQ(count("child"), 0);

    db().transaction([&] {
        db().exec("INSERT INTO parent VALUES (99)");
        db().exec("INSERT INTO child VALUES (1, 99)");
    });
    EXPECT_EQ(count("child"), 1);
}

} // namespace
} // namespace terrace
