#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "net/lenient_json.h"
#include "shell/store_file.h"

namespace terrace::shell {
namespace {

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/terrace-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void write_file(const std::string& text) { std::ofstream(m_dir / "settings.json", std::ios::binary) << text; }
    std::string read_file()
    {
        std::ifstream in(m_dir / "settings.json", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            out.push_back(entry.path().filename().string());
        return out;
    }

    std::filesystem::path m_dir;
};

TEST_F(StoreFileTest, RoundTripsThroughTheFile)
{
    {
        StoreFile store(m_dir);
        EXPECT_TRUE(store.get("agreement_accepted_version").is_null());
        store.set("agreement_accepted_version", "v1.1");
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
    EXPECT_EQ(read_file(), R"({"keep":1})");
}

TEST_F(StoreFileTest, ACorruptFileReadsAsEmptyAndIsReplacedOnSave)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"truncated", R"({"agreement_accepted_version":"v1)"},
        {"not an object", R"(["v1.1"])"},
        {"empty", ""},
        {"binary", "\xff\xfe\x00garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.text);
        StoreFile store(m_dir);
        EXPECT_TRUE(store.get("agreement_accepted_version").is_null());
        store.set("agreement_accepted_version", "v1.1");
        store.save();
        EXPECT_EQ(read_file(), R"({"agreement_accepted_version":"v1.1"})");
    }
}

std::string nested_arrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// A value of `depth` arrays, built in place without a parser or a copy.
nlohmann::ordered_json deep_value(std::size_t depth)
{
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    nlohmann::ordered_json* innermost = &root;
    for (std::size_t i = 1; i < depth; ++i) {
        innermost->push_back(nlohmann::ordered_json::array());
        innermost = &innermost->back();
    }
    return root;
}

TEST_F(StoreFileTest, AFileNestedTooDeepReadsAsEmptyWithAWarning)
{
    struct Case {
        const char* name;
        std::string text;
        bool kept;
    };
    const Case cases[] = {
        {"64 levels", R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(63) + "}", true},
        {"65 levels", R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(64) + "}", false},
        {"100,000 levels", R"({"agreement_accepted_version":"v1","deep":)" + nested_arrays(100000) + "}", false},
        {"100,000 levels, cut short", R"({"deep":)" + std::string(100000, '['), false},
        {"corrupt", R"({"agreement_accepted_version":"v1")", false},
    };
    const auto log_file = m_dir / "log.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log_file);
        log::open_file(log_file);
        write_file(c.text);
        StoreFile store(m_dir);
        EXPECT_EQ(store.get("agreement_accepted_version").is_null(), !c.kept);
        log::open_file(std::nullopt);
        std::ifstream in(log_file);
        const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(logged.find("[terrace_lib][WARN] settings.json is not a JSON object and reads as empty") !=
                      std::string::npos,
                  !c.kept)
            << logged;
        store.set("agreement_accepted_version", "v2");
        store.save();
        EXPECT_EQ(StoreFile(m_dir).get("agreement_accepted_version"), "v2");
    }
}

TEST_F(StoreFileTest, SetRefusesAValueTooDeepForTheFileAndKeepsTheRest)
{
    StoreFile store(m_dir);
    store.set("kept", "v1");
    // The value sits under the file's object: 63 levels of its own is the deepest that reads back.
    store.set("deepest", deep_value(63));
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
    EXPECT_EQ(reopened.get("kept"), "v1");
    EXPECT_EQ(lenient_json::depth_of(reopened.get("deepest")), 63u);
}

TEST_F(StoreFileTest, SaveReplacesTheFileAndLeavesNothingElseBehind)
{
    write_file(R"({"old":true})");
    StoreFile store(m_dir);
    store.set("new", 1);
    store.save();
    store.save();
    EXPECT_EQ(names(), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(read_file(), R"({"old":true,"new":1})");
}

TEST_F(StoreFileTest, SaveFailsLoudlyWhenTheDirectoryIsGone)
{
    StoreFile store(m_dir / "missing");
    store.set("k", 1);
    EXPECT_THROW(store.save(), AppError);
    StoreFile unknown(std::nullopt);
    EXPECT_THROW(unknown.save(), AppError);
}

} // namespace
} // namespace terrace::shell
