// The favourites commands on a real SQLite file: normalising codes, adding twice, removing a
// missing one, the empty-code refusal and the listing order.

#include <gtest/gtest.h>

#include "commands/schedule.h"
#include "match_fixture.h"
#include "recording_responder.h"

namespace terrace {
namespace {

using testing::Answer;
using testing::MatchDatabase;

// Sends the favourites commands through a dispatcher as JSON text and checks both the answers and
// the list read back afterwards. Each test gets its own fixture, so it starts with no favourites,
// and SetUp registers the commands before the first call. Refusals come in two shapes: a plain
// Text answer when an argument is missing, mistyped or too long, and an Error object when the
// command itself fails. Direct SQL is used where a test needs a chosen timestamp or bytes the
// commands would not store.
class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override { register_schedule_commands(dispatcher); }

    // Expects exactly one answer per call. The check does not stop the test, so an empty result is
    // replaced by a placeholder instead of being indexed.
    Answer call_one(const char* command, const nlohmann::json& args)
    {
        const auto answers = testing::call(dispatcher, command, args.dump());
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Answer{Answer::Kind::Text, "no answer"} : answers[0];
    }
    std::string favorites() { return call_one("get_favorites", nlohmann::json::object()).json.dump(); }

    MatchDatabase database;
    // Must stay declared after database, because members are built in declaration order and this
    // one takes the app from it.
    Dispatcher dispatcher{database.app()};
};

TEST_F(FavoritesTest, CodesLongerThan256BytesAreRefusedAndNothingIsStored)
{
    struct Case {
        const char* name;
        std::string code;
        bool stored;
    };
    // The limit is inclusive: 256 bytes are stored and 257 refused. Capitals are used so that
    // normalising leaves the stored code equal to the one sent.
    const Case cases[] = {
        {"256 bytes", std::string(256, 'A'), true},
        {"257 bytes", std::string(257, 'B'), false},
        {"10 MB", std::string(10 * 1024 * 1024, 'C'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = call_one("add_favorite", {{"code", c.code}});
        if (c.stored) {
            EXPECT_EQ(answer.kind, Answer::Kind::Value);
            continue;
        }
        EXPECT_EQ(answer.kind, Answer::Kind::Text);
        EXPECT_EQ(answer.json, "invalid args `code` for command `add_favorite`: invalid length " +
                                   std::to_string(c.code.size()) + ", expected a string of at most 256 bytes");
    }
    // Checked after the whole loop, so a refused code that had been stored anyway would show up
    // here.
    EXPECT_EQ(favorites(), nlohmann::json::array({std::string(256, 'A')}).dump());
}

TEST_F(FavoritesTest, AddNormalisesAndKeepsOneRowPerCode)
{
    EXPECT_EQ(favorites(), "[]");
    // The three spellings all reduce to MEX. The last starts with an ideographic space, so
    // trimming covers more than ASCII blanks.
    for (const char* code : {" mex ", "MEX", "\xE3\x80\x80Mex\t"}) {
        SCOPED_TRACE(code);
        const auto answer = call_one("add_favorite", {{"code", code}});
        EXPECT_EQ(answer.kind, Answer::Kind::Value);
        EXPECT_TRUE(answer.json.is_null());
    }
    EXPECT_EQ(favorites(), R"(["MEX"])");
    // Any non-empty text is stored, known team or not; non-ASCII letters keep their case.
    call_one("add_favorite", {{"code", "xyz"}});
    call_one("add_favorite", {{"code", "ü1"}});
    // Insertion order and code order agree here, so the result is the same whether or not a second
    // passes between the adds.
    EXPECT_EQ(favorites(), R"(["MEX","XYZ","ü1"])");
}

TEST_F(FavoritesTest, EmptyCodesAreRefusedAndChangeNothing)
{
    // One stored favourite makes it visible if a refused add cleared or altered the list.
    call_one("add_favorite", {{"code", "ARG"}});
    for (const char* code : {"", "   ", "\xE3\x80\x80\n"}) {
        SCOPED_TRACE(code);
        const auto answer = call_one("add_favorite", {{"code", code}});
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        EXPECT_EQ(answer.json.dump(), R"({"code":"INVALID_INPUT","message":"参数无效: 球队码不能为空"})");
    }
    EXPECT_EQ(favorites(), R"(["ARG"])");

    // A missing or mistyped code is turned down while the arguments are read, hence Text naming
    // the argument instead of INVALID_INPUT.
    const auto missing = call_one("add_favorite", nlohmann::json::object());
    EXPECT_EQ(missing.kind, Answer::Kind::Text);
    EXPECT_EQ(missing.json, "invalid args `code` for command `add_favorite`: command add_favorite missing required key code");
    const auto number = call_one("remove_favorite", {{"code", 5}});
    EXPECT_EQ(number.kind, Answer::Kind::Text);
    EXPECT_EQ(number.json, "invalid args `code` for command `remove_favorite`: invalid type: integer `5`, expected a string");
}

TEST_F(FavoritesTest, RemoveTellsWhetherARowWent)
{
    call_one("add_favorite", {{"code", "MEX"}});
    call_one("add_favorite", {{"code", "ARG"}});
    EXPECT_EQ(call_one("remove_favorite", {{"code", " mex"}}).json, true);
    EXPECT_EQ(call_one("remove_favorite", {{"code", "MEX"}}).json, false);
    // Unlike adding, removing an empty code is no error: it simply matches no row and answers
    // false.
    EXPECT_EQ(call_one("remove_favorite", {{"code", ""}}).json, false);
    EXPECT_EQ(favorites(), R"(["ARG"])");
}

TEST_F(FavoritesTest, ListedOldestFirstThenByCodeWithinOneSecond)
{
    // The times are written directly to force a tie. MEX goes in first, so ARG leading the list
    // proves the tie is broken by code.
    database.exec("INSERT INTO favorites (team_code, created_at) VALUES ('MEX', '2026-06-01 10:00:00')");
    database.exec("INSERT INTO favorites (team_code, created_at) VALUES ('ARG', '2026-06-01 10:00:00')");
    EXPECT_EQ(favorites(), R"(["ARG","MEX"])");
    database.exec("UPDATE favorites SET created_at = '2026-06-01 10:00:01' WHERE team_code = 'ARG'");
    EXPECT_EQ(favorites(), R"(["MEX","ARG"])");
    // Adding an existing code again keeps its place.
    call_one("add_favorite", {{"code", "mex"}});
    EXPECT_EQ(favorites(), R"(["MEX","ARG"])");
}

TEST_F(FavoritesTest, ABadStoredCodeFailsTheListing)
{
    // One unreadable code fails the whole listing instead of being skipped.
    database.exec("INSERT INTO favorites (team_code) VALUES (CAST(x'ff' AS TEXT))");
    const auto answer = call_one("get_favorites", nlohmann::json::object());
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.json["code"], "DATABASE_ERROR");
}

} // namespace
} // namespace terrace
