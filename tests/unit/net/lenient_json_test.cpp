// The strict parse and the lenient record reading, through the two documents that use them.

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ai/ai_client.h"
#include "fixture_file.h"

#include "base/app_error.h"
#include "net/lenient_json.h"
#include "match/schedule_document.h"
#include "match/score_document.h"

namespace terrace {
namespace {

// Feeds JSON texts to the parsing functions and checks what they accept, the values they read and
// the wording of their refusals. Many of the tests are tables: a row names a body and its expected
// outcome, and a loop runs it under SCOPED_TRACE so that a failure shows its row. The two document
// parsers are tested for form and types first; then several readers go through the shared
// json_refusal helper for the depth and size limits. The remaining tests cover repeated keys,
// member order, depth measurement and the replacement of invalid UTF-8.
struct Case {
    const char* name;
    const char* body;
    bool accepted;
    const char* in_message = "";  // a piece the rejection text must hold
};

TEST(LenientJsonTest, OpenfootballDocumentsAreAcceptedOrRejectedWhole)
{
    // Absent fields, null fields and unknown keys pass, but a wrong type or a repeated key, even
    // inside an ignored one, refuses the whole document. A positional match needs exactly nine
    // elements: the rows with eight and with ten are both refused. 9223372036854775807 and
    // 9223372036854775808 sit on either side of the int64 limit.
    const Case cases[] = {
        {"full object form", R"({"name":"WC","matches":[{"num":1,"round":"Matchday 1","date":"2026-06-11",
            "time":"13:00 UTC-6","team1":"Mexico","team2":"South Africa","score":{"ft":[2,1]},"group":"Group A",
            "ground":"Mexico City"}]})", true},
        {"extra keys everywhere", R"({"name":"WC","x":{"deep":[1,{"y":null}]},"matches":[{"num":1,"ht":[1,0],
            "score":{"ft":[2,1],"et":[3,1],"p":[4,2]},"goals1":[{"name":"A","minute":3}]}]})", true},
        {"missing and null fields", R"({"matches":[{},{"num":null,"score":null,"team1":null},{"score":{"ft":null}}]})", true},
        {"matches missing", R"({"name":"WC"})", true},
        {"positional document, one element", R"(["WC"])", true},
        {"positional match and score", R"({"matches":[[90,"Quarter-final","2026-07-09","9:5 UTC-5:30","France",
            "Spain",[[3,1,9]],null,null]]})", true},
        {"largest int64", R"({"matches":[{"num":9223372036854775807}]})", true},
        {"repeated key in a match", R"({"matches":[{"num":1,"num":2}]})", false, "重复的键 \"num\""},
        {"repeated key with a null first", R"({"matches":[{"num":null,"num":5}]})", false, "num"},
        {"repeated key inside an ignored key", R"({"extra":{"a":1,"a":1},"matches":[]})", false, "重复的键"},
        {"repeated top-level matches", R"({"matches":[],"matches":[]})", false, "matches"},
        {"1.0 for an integer", R"({"matches":[{"num":1.0}]})", false, "$.matches[0].num"},
        {"1e2 for an integer", R"({"matches":[{"num":1e2}]})", false, "num"},
        {"text for an integer", R"({"matches":[{"num":"1"}]})", false, "num"},
        {"beyond int64", R"({"matches":[{"num":9223372036854775808}]})", false, "num"},
        {"null inside the goals list", R"({"matches":[{"score":{"ft":[1,null]}}]})", false, "$.matches[0].score.ft[1]"},
        {"null inside the matches list", R"({"matches":[null]})", false, "$.matches[0]"},
        {"number for a text", R"({"matches":[{"team1":5}]})", false, "team1"},
        {"text for a score record", R"({"matches":[{"score":"2-1"}]})", false, "score"},
        {"empty positional document", R"([])", false, "$"},
        {"positional match short of a field", R"({"matches":[[1,"r","d","t","a","b",null,"g"]]})", false, "$.matches[0]"},
        {"positional match with a field too many", R"({"matches":[[1,"r","d","t","a","b",null,"g","v","x"]]})", false,
         "$.matches[0]"},
        {"top-level null", "null", false},
        {"top-level text", R"("matches")", false},
        {"trailing data", R"({"matches":[]} {})", false},
        {"not JSON", "<html>502</html>", false},
        {"invalid UTF-8 in a text", "{\"name\":\"\xff\",\"matches\":[]}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.accepted) {
            // The result is not looked at: acceptance here means only that no exception leaves the
            // parser. The values are compared in the next test.
            EXPECT_NO_THROW(parse_openfootball(c.body));
            continue;
        }
        try {
            parse_openfootball(c.body);
            // Reached only if the parser didn't throw. ADD_FAILURE records the failure and lets
            // the loop go on to the remaining rows.
            ADD_FAILURE() << "accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Json);
            // Rows without in_message hold an empty string, which find locates at position 0, so
            // for them only the error kind and the encoding are really checked.
            EXPECT_NE(error.detail().find(c.in_message), std::string::npos) << error.detail();
            // valid_utf8 replaces invalid bytes, so equality shows that the refusal text is itself
            // valid UTF-8, even when the body that caused it held a \xff byte.
            EXPECT_EQ(lenient_json::valid_utf8(error.detail()), error.detail());
        }
    }
}

TEST(LenientJsonTest, PositionalAndObjectFormsReadTheSameValues)
{
    const auto from_object = parse_openfootball(R"({"matches":[{"num":90,"round":"Quarter-final","date":"2026-07-09",
        "time":"9:5 UTC-5:30","team1":"France","team2":"Spain","score":{"ft":[3,1,9]}}]})");
    // The array form is read by position: the name, then the list of matches. The score is a
    // positional record too, with the full-time list as its first element, hence the double
    // brackets in [[3,1,9]].
    const auto from_array = parse_openfootball(
        R"(["WC",[[90,"Quarter-final","2026-07-09","9:5 UTC-5:30","France","Spain",[[3,1,9]],null,null]]])");
    ASSERT_EQ(from_object.matches.size(), 1u);
    ASSERT_EQ(from_array.matches.size(), 1u);
    const auto& a = from_object.matches[0];
    const auto& b = from_array.matches[0];
    EXPECT_EQ(a.num, b.num);
    EXPECT_EQ(a.round, b.round);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.team2, b.team2);
    // A failed ASSERT leaves the test here, so the dereference that follows can't meet an empty
    // optional.
    ASSERT_TRUE(b.score && b.score->ft);
    // The goals list isn't cut to two entries: 3, 1 and 9 all arrive.
    EXPECT_EQ(*b.score->ft, (std::vector<std::int64_t>{3, 1, 9}));
    EXPECT_EQ(from_array.name, "WC");
    EXPECT_FALSE(b.group);
}

TEST(LenientJsonTest, FootballDataDocumentsFollowTheSameRules)
{
    // An empty array is a valid document here, while the openfootball parser wants at least one
    // element. The nested positional row unwraps as document, list of matches, then match. Each
    // team in it is a pair, where null may fill the second place but not be left out, so ["MEX"]
    // alone is refused.
    const Case cases[] = {
        {"real shape with extra keys", R"({"filters":{"season":"2026"},"resultSet":{"count":1},"matches":[{"id":1,
            "utcDate":"2026-06-11T19:00:00Z","status":"IN_PLAY","homeTeam":{"id":769,"name":"Mexico","tla":"MEX",
            "crest":"x"},"awayTeam":{"id":null,"name":null,"tla":null},"score":{"winner":null,"fullTime":{"home":1,
            "away":0},"halfTime":{"home":1,"away":0}}}]})", true},
        {"empty positional document", "[]", true},
        {"positional team and score line", R"([[["2026-06-11T19:00:00Z","FINISHED",["MEX",null],["RSA",null],[[2,1]]]]])",
         true},
        {"repeated tla", R"({"matches":[{"homeTeam":{"tla":"MEX","tla":"RSA"}}]})", false, "tla"},
        {"float goals", R"({"matches":[{"score":{"fullTime":{"home":1.0,"away":0}}}]})", false, "fullTime.home"},
        {"positional team of one element", R"({"matches":[{"homeTeam":["MEX"]}]})", false, "homeTeam"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.accepted) {
            EXPECT_NO_THROW(parse_football_data(c.body));
            continue;
        }
        try {
            parse_football_data(c.body);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& error) {
            EXPECT_NE(error.detail().find(c.in_message), std::string::npos) << error.detail();
        }
    }
}

// `depth` containers, each `open` ... `close`, around `inner`: nest(2, "[", "]", "1") is [[1]].
std::string nest(std::size_t depth, const std::string& open, const std::string& close, const std::string& inner = "")
{
    std::string text;
    // The brackets and the inner text add up to the exact final length, so the loops below can
    // append 100,000 times over without reallocating.
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

using Reader = std::function<void(const std::string&)>;

// The detail of the JSON refusal `read` gives for `body`; nothing when it accepts the body.
std::optional<std::string> json_refusal(const Reader& read, const std::string& body)
{
    // Only AppError is caught: any other exception leaves the helper and fails the calling test
    // instead of passing for a refusal.
    try {
        read(body);
        return std::nullopt;
    } catch (const AppError& error) {
        // A wrong kind is recorded as a failure but doesn't end the helper, so the caller still
        // gets the detail to compare.
        EXPECT_EQ(error.kind(), ErrorKind::Json);
        return error.detail();
    }
}

// The real tournament document with its matches repeated until it is `times` as long.
std::string repeated_document(std::size_t times)
{
    const auto real = nlohmann::json::parse(testing::read_fixture("worldcup-2026.json"));
    nlohmann::json grown = real;
    // The copy in grown already counts as the first, so the loop starts at 1: with times = 9 it
    // appends eight more sets. It reads from real because appending to the array being walked
    // could invalidate the loop's iterators.
    for (std::size_t i = 1; i < times; ++i)
        for (const auto& match : real["matches"])
            grown["matches"].push_back(match);
    return grown.dump();
}

// Depth is limited for every reader; how wide and long a document may be is each reader's own
// bound (BoundsAreCheckedWhileParsing), so the rows on size use the reader without bounds or stay
// inside a reader's bounds.
TEST(LenientJsonTest, DepthIsLimitedWhateverTheWidth)
{
    // The lambdas give the readers one signature, text in and result discarded, so that a row can
    // pair a body with any of them.
    const Reader openfootball = [](const std::string& text) { parse_openfootball(text); };
    const Reader football_data = [](const std::string& text) { parse_football_data(text); };
    const Reader ai_answer = [](const std::string& text) { read_ai_response(200, text); };
    const Reader bounded = [](const std::string& text) { lenient_json::parse_bounded(text); };
    const Reader bounded_ordered = [](const std::string& text) { lenient_json::parse_bounded_ordered(text); };
    struct DepthCase {
        const char* name;
        Reader read;
        std::string body;
        bool accepted;
        const char* in_message = "";
    };
    const std::string depth_error = "嵌套超过 64 层";
    // The outer object counts as a level: nest(63) under "x" makes 64 and passes, nest(64) makes
    // 65 and is refused. Width doesn't add depth: "[0" followed by 999,999 times ",0" is a million
    // elements at level 1.
    const DepthCase cases[] = {
        {"64 levels in an ignored key", openfootball, R"({"x":)" + nest(63, "[", "]") + R"(,"matches":[]})", true},
        {"65 levels in an ignored key", openfootball, R"({"x":)" + nest(64, "[", "]") + R"(,"matches":[]})", false,
         "嵌套超过 64 层（位于 $.x[0][0]"},
        {"65 levels of objects", openfootball, nest(65, R"({"a":)", "}", "1"), false, "（位于 $.a.a.a"},
        {"100,000 arrays", openfootball, nest(100000, "[", "]"), false, "嵌套超过 64 层（位于 $[0][0]"},
        {"100,000 objects", football_data, nest(100000, R"({"m":)", "}", "null"), false, "（位于 $.m.m"},
        {"100,000 arrays, never closed", football_data, nest(100000, "[", ""), false, "嵌套超过 64 层"},
        {"deep inside a match", football_data,
         R"({"matches":[{"score":{"fullTime":)" + nest(70, "[", "]") + "}}]}", false,
         "（位于 $.matches[0].score.fullTime[0]"},
        {"deep AI answer", ai_answer, R"({"choices":)" + nest(100000, "[", "]") + "}", false, "嵌套超过 64 层"},
        {"64 levels of AI answer", ai_answer, nest(64, "[", "]"), true},
        {"deep message", bounded, nest(65, "[", "]"), false, "嵌套超过 64 层"},
        {"deep store file", bounded_ordered, nest(100000, R"({"k":)", "}", "0"), false, "嵌套超过 64 层"},
        {"a wide array of a million elements", bounded, "[0" + nest(999999, ",0", "") + "]", true},
        {"a long text", bounded, R"({"name":")" + std::string(8 * 1024 * 1024, 'a') + R"(","matches":[]})", true},
        {"the real document nine times over", openfootball, repeated_document(9), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto detail = json_refusal(c.read, c.body);
        // The cut to 200 bytes keeps an unexpectedly long refusal from flooding the test output.
        EXPECT_EQ(!detail, c.accepted) << detail.value_or("").substr(0, 200);
        if (detail) {
            EXPECT_NE(detail->find(c.in_message), std::string::npos) << detail->substr(0, 200);
            // This ties the refusal to depth. The row whose arrays are never closed is malformed
            // as well, and must be refused for its nesting before the missing brackets matter.
            EXPECT_NE(detail->find(depth_error), std::string::npos) << detail->substr(0, 200);
            // The location names the innermost open container only: at most 64 steps.
            EXPECT_LT(detail->size(), 1000u);
        }
    }
}

TEST(LenientJsonTest, BoundsAreCheckedWhileParsing)
{
    // The first number bounds the elements of an array and the members of an object, the second
    // the characters of a text or a key. With limits this small a row can sit exactly on a bound
    // or just past it.
    const Reader small = [](const std::string& text) { lenient_json::parse_strict(text, {3, 5}); };
    const Reader openfootball = [](const std::string& text) { parse_openfootball(text); };
    const Reader football_data = [](const std::string& text) { parse_football_data(text); };
    // matches(2, "{}") gives {"matches":[{},{}]}; the comma goes before each item but the first.
    const auto matches = [](std::size_t count, const std::string& match) {
        std::string text = R"({"matches":[)";
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + match;
        return text + "]}";
    };
    // This and tla wrap a text of the wanted length in a single match, so the rows can be written
    // in terms of each reader's own limit constant and follow it if it changes. The refusal texts
    // spell the numbers out and would need editing.
    const auto named = [](std::size_t chars) { return R"({"team1":")" + std::string(chars, 'a') + R"("})"; };
    const auto tla = [](std::size_t chars) { return R"({"homeTeam":{"tla":")" + std::string(chars, 'A') + R"("}})"; };
    struct BoundCase {
        const char* name;
        Reader read;
        std::string body;
        const char* refusal;  // empty when accepted
    };
    // Counts are kept per container, so three arrays of three pass although they hold nine numbers
    // together. Text is counted in characters, not bytes: the five Chinese characters at the limit
    // take 15 bytes in UTF-8. Too many elements or members are reported at their container, a long
    // text at its own place, and a long key at the object that holds it.
    const BoundCase cases[] = {
        {"array at the limit", small, R"({"a":[1,2,3]})", ""},
        {"array over", small, R"({"a":[1,2,3,4]})", "数组元素超过 3 个（位于 $.a）"},
        {"array of containers over", small, R"([[],{},[],{}])", "数组元素超过 3 个（位于 $）"},
        {"each array counted apart", small, R"([[1,2,3],[1,2,3],[1,2,3]])", ""},
        {"object at the limit", small, R"({"a":1,"b":2,"c":3})", ""},
        {"object over", small, R"({"a":1,"b":2,"c":3,"d":{}})", "对象成员超过 3 个（位于 $）"},
        {"text at the limit, counted in characters", small, R"(["看台看台看"])", ""},
        {"text over in an array", small, R"({"a":[1,"看台看台看台"]})", "文本超过 5 个字符（位于 $.a[1]）"},
        {"text over in an object", small, R"({"a":{"b":"abcdef"}})", "文本超过 5 个字符（位于 $.a.b）"},
        {"text over at the root", small, R"("abcdef")", "文本超过 5 个字符（位于 $）"},
        {"key over", small, R"({"a":{"abcdef":1}})", "键名超过 5 个字符（位于 $.a）"},
        {"schedule with the most matches", openfootball, matches(kScheduleMaxItems, "{}"), ""},
        {"schedule with one match too many", openfootball, matches(kScheduleMaxItems + 1, "{}"),
         "数组元素超过 1000 个（位于 $.matches）"},
        {"schedule with a million matches", openfootball, matches(1000000, "{}"), "数组元素超过 1000 个（位于 $.matches）"},
        {"team name at the limit", openfootball, matches(1, named(kScheduleMaxTextChars)), ""},
        {"team name over", openfootball, matches(1, named(kScheduleMaxTextChars + 1)),
         "文本超过 200 个字符（位于 $.matches[0].team1）"},
        {"football-data with the most matches", football_data, matches(kFootballDataMaxItems, "{}"), ""},
        {"football-data with a million matches", football_data, matches(1000000, "{}"),
         "数组元素超过 1000 个（位于 $.matches）"},
        {"football-data text at the limit", football_data, matches(1, tla(kFootballDataMaxTextChars)), ""},
        {"football-data text over", football_data, matches(1, tla(kFootballDataMaxTextChars + 1)),
         "文本超过 1000 个字符（位于 $.matches[0].homeTeam.tla）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole refusal is compared, location included, and an accepted body counts as the
        // empty text.
        EXPECT_EQ(json_refusal(c.read, c.body).value_or(""), c.refusal);
    }
}

TEST(LenientJsonTest, RepeatedKeysAreListedWhereTheyAreAllowed)
{
    std::vector<lenient_json::RepeatedKey> repeated;
    // Repeats don't make this reader refuse the document. It keeps the last value, so "a" ends as
    // 3, and notes each repeat in the list passed in.
    const auto value = lenient_json::parse_bounded(R"({"a":1,"b":{"c":[{"d":1,"d":2}]},"a":3})", &repeated);
    EXPECT_EQ(value["a"], 3);
    EXPECT_EQ(value["b"]["c"][0]["d"], 2);
    ASSERT_EQ(repeated.size(), 2u);
    // The inner repeat is listed first because the second "d" is read before the second "a". The
    // container is the path from the root, with array positions written as text; an empty path is
    // the root itself.
    EXPECT_EQ(repeated[0].container, (std::vector<std::string>{"b", "c", "0"}));
    EXPECT_EQ(repeated[0].key, "d");
    EXPECT_TRUE(repeated[1].container.empty());
    EXPECT_EQ(repeated[1].key, "a");
    // The stock parser keeps the written order when asked to, and so does the bounded one.
    EXPECT_EQ(lenient_json::parse_bounded_ordered(R"({"z":1,"a":2})").dump(), R"({"z":1,"a":2})");
}

TEST(LenientJsonTest, TheOrderedReaderKeepsWrittenOrderAndTheLastValueOfARepeat)
{
    struct Case {
        const char* name;
        const char* text;
        const char* read_back;
    };
    const Case cases[] = {
        {"written order", R"({"z":1,"a":2,"m":3})", R"({"z":1,"a":2,"m":3})"},
        {"a repeat keeps its first place", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {"a repeated object is replaced whole", R"({"a":{"x":1},"b":0,"a":{"y":2}})", R"({"a":{"y":2},"b":0})"},
        {"repeats inside nested objects", R"({"o":{"k":1,"j":2,"k":3},"p":[{"k":1,"k":2}]})",
         R"({"o":{"k":3,"j":2},"p":[{"k":2}]})"},
        {"the same key in sibling objects", R"({"a":{"k":1},"b":{"k":2}})", R"({"a":{"k":1},"b":{"k":2}})"},
        {"keys that differ only in length", R"({"k":1,"kk":2,"k\u0000":3,"k":4})", R"({"k":4,"kk":2,"k\u0000":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dump writes the members in stored order, so comparing texts checks the order as well as
        // the values.
        EXPECT_EQ(lenient_json::parse_bounded_ordered(c.text).dump(), c.read_back);
        // The unordered reader agrees on every value.
        EXPECT_EQ(nlohmann::json(lenient_json::parse_bounded_ordered(c.text)), lenient_json::parse_bounded(c.text));
    }
}

TEST(LenientJsonTest, TheOrderedReaderTakesAnObjectOfManyKeysInOnePass)
{
    // 400,000 members, each written twice: a reader that looks a key up by walking the object
    // takes many minutes over this and fails by the test's time-out; a linear one, well under a
    // second.
    constexpr int kKeys = 400000;
    std::string text = "{";
    // The first pass gives key i the value i, the second 400000 + i: "k5" is first 5, then 400005.
    // The comma is left out only before the very first member.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kKeys; ++i)
            text += (pass || i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(pass * kKeys + i);
    text += "}";
    const auto value = lenient_json::parse_bounded_ordered(text);
    // The size is half the number of members written, which shows that the second pass replaced
    // values and appended nothing. As an ASSERT it also guards the indexing below.
    ASSERT_EQ(value.size(), static_cast<std::size_t>(kKeys));
    // ordered_json keeps its members in a vector of pairs, so the underlying object can be indexed
    // by position. Looking a key up through the value would walk the members instead.
    const auto& members = value.get_ref<const nlohmann::ordered_json::object_t&>();
    for (int i : {0, 1, kKeys / 2, kKeys - 1}) {
        SCOPED_TRACE(i);
        const auto& member = *(members.begin() + i);
        EXPECT_EQ(member.first, "k" + std::to_string(i));
        // The value comes from the second pass, while the position is the one the key took in the
        // first.
        EXPECT_EQ(member.second, kKeys + i);
    }
}

TEST(LenientJsonTest, DepthIsMeasuredWithoutRecursion)
{
    // Depth counts containers, so a plain number has 0 and an empty array already has 1.
    EXPECT_EQ(lenient_json::depth_of(nlohmann::ordered_json(5)), 0u);
    EXPECT_EQ(lenient_json::depth_of(nlohmann::ordered_json::array()), 1u);
    // The deepest path decides: object, array, object, array, array make 5, while the empty object
    // under "c" reaches only 2.
    EXPECT_EQ(lenient_json::depth_of(nlohmann::ordered_json::parse(R"({"a":[1,{"b":[[]]}],"c":{}})")), 5u);
    // A value far deeper than any reader accepts, built without a parser.
    nlohmann::ordered_json deep = nlohmann::ordered_json::array();
    // Points at the array added last. Each push goes into that array's own storage, so the array
    // itself doesn't move and the pointer stays valid until it steps inward.
    nlohmann::ordered_json* innermost = &deep;
    for (int i = 0; i < 200000; ++i) {
        innermost->push_back(nlohmann::ordered_json::array());
        innermost = &innermost->back();
    }
    // The 200,000 arrays added in the loop plus the outermost one.
    EXPECT_EQ(lenient_json::depth_of(deep), 200001u);
}

TEST(LenientJsonTest, InvalidUtf8IsReplacedNotPassedOn)
{
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(lenient_json::valid_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(lenient_json::valid_utf8("\xE7\x9C\x8B\xE5\x8F\xB0"), "\xE7\x9C\x8B\xE5\x8F\xB0");
    // Each byte of a cut-off sequence gets its own replacement character: two bytes become two of
    // them, as the three bytes of the surrogate below become three.
    EXPECT_EQ(lenient_json::valid_utf8("\xE7\x9C"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(lenient_json::valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
}

} // namespace
} // namespace terrace
