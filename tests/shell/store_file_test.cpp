/*
 * Exercises StoreFile against real files in a temporary directory: reading, changing, saving, the
 * limits on size and depth, and what becomes of a file that cannot be used. A damaged
 * settings.json is moved aside and the store starts empty; one that cannot be read stays where it
 * is and blocks changes. Changes live in memory until save(), so the tests open a second StoreFile
 * on the same directory to see what reached the disk. The tests of damaged files pass fixed_now as
 * the clock, which makes the new file name predictable, and read the log for the message.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "net/lenient_json.h"
#include "shell/store_file.h"
#include "shell/store_file_reader.h"

namespace terrace::shell {
namespace {

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/terrace-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a StoreFile opens it.
    void write_file(const std::string& text) { std::ofstream(m_dir / "settings.json", std::ios::binary) << text; }
    std::string read_file()
    {
        std::ifstream in(m_dir / "settings.json", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The order of a directory listing is unspecified; the callers compare with a list of one
    // name, so they need no sorting.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            out.push_back(entry.path().filename().string());
        return out;
    }

    // Runs `body` with the log written to a file of its own; returns the lines it logged.
    template <class Body>
    std::vector<std::string> logged_lines(Body body)
    {
        // The log lies beside m_dir, not in it; otherwise names() would count it among the files
        // the store left behind.
        const auto log_file = m_dir.parent_path() / (m_dir.filename().string() + ".log");
        std::filesystem::remove(log_file);
        log::open_file(log_file);
        body();
        // Moves the log off this file before it is read and removed.
        log::open_file(std::nullopt);
        std::ifstream in(log_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::filesystem::remove(log_file);
        return lines;
    }
    std::string read_path(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path m_dir;
};

// The moment a damaged file is set aside in these tests, and the name it gets.
const auto kNow = std::chrono::sys_days(std::chrono::year(2026) / 7 / 19) + std::chrono::hours(19);
// kNow written in UTC: sys_days is midnight, and the 19 hours added to it give the 190000 in the
// name. Change the two together.
constexpr const char* kBroken = "settings.json.broken-20260719T190000Z";
std::chrono::system_clock::time_point fixed_now() { return kNow; }

TEST_F(StoreFileTest, RoundTripsThroughTheFile)
{
    {
        // This store goes out of scope before the next one opens, so the values checked below can
        // only come from the file.
        StoreFile store(m_dir);
        EXPECT_TRUE(store.get("agreement_accepted_version").is_null());
        store.set("agreement_accepted_version", "v1.1");
        // The JSON library reads a braced list as an object only if each element is a pair that
        // starts with a string. The outer list therefore becomes an object and {true, nullptr} an
        // array.
        store.set("nested", {{"a", 1}, {"b", {true, nullptr}}});
        store.set("text", "看台 </script>");
        store.save();
    }
    StoreFile reopened(m_dir);
    EXPECT_EQ(reopened.get("agreement_accepted_version"), "v1.1");
    EXPECT_EQ(reopened.get("nested"), nlohmann::ordered_json({{"a", 1}, {"b", {true, nullptr}}}));
    EXPECT_EQ(reopened.get("text"), "看台 </script>");
}

TEST_F(StoreFileTest, SetStaysInMemoryUntilSaved)
{
    StoreFile store(m_dir);
    store.set("k", 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "settings.json"));
    // A second StoreFile reads the disk, where the key is still absent, and an absent key reads as
    // null.
    EXPECT_EQ(StoreFile(m_dir).get("k"), nullptr);
    store.save();
    EXPECT_EQ(StoreFile(m_dir).get("k"), 1);
}

TEST_F(StoreFileTest, DeleteRemovesTheKeyOnSave)
{
    write_file(R"({"keep":1,"drop":2})");
    StoreFile store(m_dir);
    EXPECT_TRUE(store.erase("drop"));
    EXPECT_FALSE(store.erase("never-there"));
    store.save();
    // The whole text is compared, so this also pins the compact form without spaces.
    EXPECT_EQ(read_file(), R"({"keep":1})");
}

std::string nested_arrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// A value of `depth` arrays, built in place without a parser or a copy.
nlohmann::ordered_json deep_value(std::size_t depth)
{
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    // Walks down as the value grows. The pointer stays valid because an array gets no further
    // element once its child has been entered. The root is the first level, so the loop starts at
    // 1: depth 3 appends twice and gives [[[]]].
    nlohmann::ordered_json* innermost = &root;
    for (std::size_t i = 1; i < depth; ++i) {
        innermost->push_back(nlohmann::ordered_json::array());
        innermost = &innermost->back();
    }
    return root;
}

TEST_F(StoreFileTest, ADamagedFileIsSetAsideWithItsBytesAndTheStoreStartsEmpty)
{
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    // The file's object counts as one level: 1 + 63 arrays is the limit of 64, while the "65
    // levels" case below has 64 arrays and is one too deep.
    const std::string value_of_63_levels = R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(63) + "}";
    // The binary case passes its length, 10, because the zero byte would otherwise end the string
    // after two bytes. In the case just over the cap, {"k":" takes 6 bytes and "} takes 2, so a
    // filler of cap - 7 makes cap + 1 = 4194305. The nested text that is cut short must be
    // reported as too deep, not as a parse error, so the depth has to be checked before the end of
    // the text is reached.
    const Case cases[] = {
        {"truncated", R"({"agreement_accepted_version":"v1)", "parse error"},
        {"not an object", R"(["v1.1"])", "不是 JSON 对象"},
        {"null", "null", "不是 JSON 对象"},
        {"empty", "", "parse error"},
        {"binary", std::string("\xff\xfe\x00garbage", 10), "parse error"},
        {"invalid UTF-8 in a key", "{\"\xff\":1}", "parse error"},
        {"65 levels", R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(64) + "}", "嵌套超过 64 层"},
        {"100,000 levels", R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(100000) + "}",
         "嵌套超过 64 层"},
        {"100,000 levels, cut short", R"({"deep":)" + std::string(100000, '['), "嵌套超过 64 层"},
        {"one byte over the cap", R"({"k":")" + std::string(kMaxStoreFileBytes - 7, 'a') + R"("})",
         "大小 4194305 字节超过上限 4194304 字节"},
        {"far over the cap", R"({"k":")" + std::string(3 * kMaxStoreFileBytes, 'a') + R"("})", "超过上限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same fixed time; a broken file left from the case before would push
        // this one to the name ending in "-2".
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directory(m_dir);
        write_file(c.text);
        StoreFile store(m_dir, fixed_now);
        // The store is constructed before the log is redirected, so the one line expected here
        // shows that the file is read on first use and not in the constructor.
        const auto lines = logged_lines([&] { EXPECT_EQ(store.entries(), nlohmann::ordered_json::object()); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("[terrace_lib][ERROR] 设置文件 " + (m_dir / "settings.json").string() + " 已损坏（"),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("已移至 " + (m_dir / kBroken).string()), std::string::npos) << lines[0];
        EXPECT_EQ(read_path(m_dir / kBroken), c.text);
        // Only the broken file remains: settings.json was moved, not copied.
        EXPECT_EQ(names(), std::vector<std::string>{kBroken});

        // The next save writes a new file and cannot reach the old bytes.
        store.set("agreement_accepted_version", "v1.1");
        store.save();
        EXPECT_EQ(read_file(), R"({"agreement_accepted_version":"v1.1"})");
        EXPECT_EQ(read_path(m_dir / kBroken), c.text);
    }

    SCOPED_TRACE("the deepest value that reads back");
    write_file(value_of_63_levels);
    StoreFile store(m_dir, fixed_now);
    // An empty log means that the file was accepted as it stands and nothing was set aside.
    EXPECT_TRUE(logged_lines([&] { EXPECT_EQ(store.get("agreement_accepted_version"), "v1"); }).empty());
}

TEST_F(StoreFileTest, SettingAsideNeverReplacesAnEarlierBrokenFile)
{
    // Occupies the first two names the store would try, so the new file has to go on to "-3".
    std::ofstream(m_dir / kBroken) << "the first damaged file";
    std::ofstream(m_dir / (std::string(kBroken) + "-2")) << "the second";
    write_file("{not json");
    StoreFile store(m_dir, fixed_now);
    const auto lines = logged_lines([&] { store.entries(); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(read_path(m_dir / kBroken), "the first damaged file");
    EXPECT_EQ(read_path(m_dir / (std::string(kBroken) + "-2")), "the second");
    EXPECT_EQ(read_path(m_dir / (std::string(kBroken) + "-3")), "{not json");
    EXPECT_NE(lines[0].find(std::string(kBroken) + "-3"), std::string::npos) << lines[0];
}

TEST_F(StoreFileTest, WhatCannotBeReadIsLeftInPlaceAndTheStoreRefusesToChange)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* problem;
    };
    // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends. A
    // store that opened or read these like an ordinary file would hang the test instead of failing
    // it.
    const Case cases[] = {
        {"a directory", [](const auto& path) { std::filesystem::create_directory(path); }, "是一个目录"},
        {"a named pipe", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "不是普通文件"},
        {"a device", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }, "不是普通文件"},
        // The kernel refuses the opening itself, as it does for a file this user may not read.
        {"a link to itself", [](const auto& path) { std::filesystem::create_symlink(path.filename(), path); },
         "无法读取: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directory(m_dir);
        const auto path = m_dir / "settings.json";
        c.make(path);
        // symlink_status looks at the link itself; following it would fail for the link to itself
        // and report the device for the other one.
        const auto status_before = std::filesystem::symlink_status(path).type();
        StoreFile store(m_dir, fixed_now);
        const auto lines = logged_lines([&] { EXPECT_EQ(store.entries(), nlohmann::ordered_json::object()); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("[ERROR] 设置文件 " + path.string() + " 无法使用（" + c.problem + "）"),
                  std::string::npos)
            << lines[0];

        const std::string refusal = "IO 错误: 设置文件 " + path.string() + " 无法使用（" + c.problem + "），设置未保存";
        // set() must refuse as save() does, though it touches only memory: a change accepted here
        // could never be saved.
        for (const auto& change : std::vector<std::function<void()>>{[&] { store.set("k", 1); }, [&] { store.save(); }}) {
            try {
                change();
                ADD_FAILURE() << "accepted";
            } catch (const AppError& error) {
                EXPECT_EQ(error.kind(), ErrorKind::Io);
                EXPECT_EQ(error.message(), refusal);
            }
        }
        // The refused set() left nothing behind in memory either.
        EXPECT_TRUE(store.get("k").is_null());
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), status_before);
        // No set-aside copy and no temporary file appeared.
        EXPECT_EQ(names(), std::vector<std::string>{"settings.json"});
    }
}

TEST_F(StoreFileTest, SetKeepsTheStoreWithinItsLimits)
{
    StoreFile store(m_dir);
    // A key of exactly 256 bytes is still accepted. It stays in the store and is part of the size
    // worked out below.
    store.set(std::string(kMaxStoreKeyBytes, 'k'), 1);
    try {
        store.set(std::string(kMaxStoreKeyBytes + 1, 'k'), 1);
        ADD_FAILURE() << "accepted a key of 257 bytes";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), "参数无效: settings.json 的键长 257 字节，超过 256 字节");
    }
    // {"<256 k>":1,"big":"<filler>"} is exactly the limit: 2 + 258 + 2 + 1 + 5 + 1 + 2 + filler.
    const std::size_t filler = kMaxStoreBytes - 271;
    // 524288 - 271 = 524017 bytes of filler bring the store exactly to its limit, which is
    // allowed.
    store.set("big", std::string(filler, 'x'));
    try {
        // This would add ,"other":1, which is 10 bytes, to a store that has no room left.
        store.set("other", 1);
        ADD_FAILURE() << "accepted a store over the limit";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::InvalidInput);
        EXPECT_NE(error.detail().find("超过上限 524288 字节，\"other\" 未写入"), std::string::npos) << error.detail();
    }
    // A change that does not grow the store is always taken; one that frees room makes room.
    store.set("big", std::string(filler, 'y'));
    EXPECT_TRUE(store.erase(std::string(kMaxStoreKeyBytes, 'k')));
    store.set("other", 1);
    store.save();
    // Erasing the long key freed 258 + 2 + 1 = 261 bytes with its value and comma, and "other"
    // took 10 of them: 251 below the limit.
    EXPECT_EQ(read_file().size(), kMaxStoreBytes - 251);
    EXPECT_EQ(StoreFile(m_dir).get("big"), std::string(filler, 'y'));
}

TEST_F(StoreFileTest, AStoreReadLargerThanTheLimitStillTakesChangesThatDoNotGrowIt)
{
    // Twice the limit for set() is 1048576 bytes, still below the 4194304 that a file may have, so
    // it is read and not set aside.
    const std::string big(kMaxStoreBytes * 2, 'a');
    write_file(R"({"agreement_accepted_version":"v1","big":")" + big + R"("})");
    StoreFile store(m_dir);
    // "v2" is as long as "v1", so the size stays the same; the new key in the next line would make
    // the store grow.
    store.set("agreement_accepted_version", "v2");
    EXPECT_THROW(store.set("new", 1), AppError);
    store.save();
    EXPECT_EQ(StoreFile(m_dir).get("agreement_accepted_version"), "v2");
}

TEST_F(StoreFileTest, AFileOfManyKeysReadsAndWritesBackByteForByte)
{
    // 200,000 keys in the order they were written, one of them repeated: a reader that walks the
    // object for every key takes minutes here (and fails by the time-out).
    std::string text = "{";
    // The numbers run against each other: key-199999 holds 0 and key-5 holds 199994. The text
    // comes to about 3.8 million bytes, below the cap for reading but far above the limit for
    // set(), which this test doesn't call.
    for (int i = 0; i < 200000; ++i)
        text += (i ? ",\"key-" : "\"key-") + std::to_string(199999 - i) + "\":" + std::to_string(i);
    write_file(text + R"(,"key-5":"again"})");
    StoreFile store(m_dir);
    EXPECT_EQ(store.entries().size(), 200000u);
    // The later of two equal keys wins, without adding an entry to the count.
    EXPECT_EQ(store.get("key-5"), "again");
    EXPECT_EQ(store.get("key-199999"), 0);
    store.save();
    // Builds the expected text: the repeated key keeps its first place and takes the last value.
    // The 14 characters replaced are "key-5" with its quotes (7), the colon (1) and 199994 (6).
    text.replace(text.find("\"key-5\":199994"), 14, "\"key-5\":\"again\"");
    EXPECT_EQ(read_file(), text + "}");
}

TEST_F(StoreFileTest, SetRefusesAValueTooDeepForTheFileAndKeepsTheRest)
{
    StoreFile store(m_dir);
    store.set("kept", "v1");
    // The value sits under the file's object: 63 levels of its own is the deepest that reads back.
    store.set("deepest", deep_value(63));
    // 64 is the first depth refused. At 100000, code that recursed once per level could exhaust
    // the stack before it refused.
    for (std::size_t depth : {64u, 100000u}) {
        SCOPED_TRACE(depth);
        try {
            store.set("kept", deep_value(depth));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::InvalidInput);
            EXPECT_EQ(error.detail(), "settings.json 的值 \"kept\" 嵌套超过 63 层");
        }
    }
    store.save();
    StoreFile reopened(m_dir);
    // The refused values were meant for this key, so its old value shows that a failed set()
    // replaces nothing.
    EXPECT_EQ(reopened.get("kept"), "v1");
    EXPECT_EQ(lenient_json::depth_of(reopened.get("deepest")), 63u);
}

TEST_F(StoreFileTest, SaveReplacesTheFileAndLeavesNothingElseBehind)
{
    write_file(R"({"old":true})");
    StoreFile store(m_dir);
    store.set("new", 1);
    store.save();
    // A second save without a change has to replace the file as quietly as the first.
    store.save();
    EXPECT_EQ(names(), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(read_file(), R"({"old":true,"new":1})");
}

TEST_F(StoreFileTest, SaveFailsLoudlyWhenTheDirectoryIsGone)
{
    // A missing directory reads as an empty store, and set() works on it; the failure comes only
    // when save() has to write.
    StoreFile store(m_dir / "missing");
    store.set("k", 1);
    EXPECT_THROW(store.save(), AppError);
    // Without a directory there is nowhere to save to, and save() throws even though nothing was
    // set.
    StoreFile unknown(std::nullopt);
    EXPECT_THROW(unknown.save(), AppError);
}

} // namespace
} // namespace terrace::shell
