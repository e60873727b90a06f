// The logger's line layout, threshold and one-file size limit.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "base/logger.h"

namespace terrace {
namespace {

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("terrace-log-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        m_file = m_dir / "logs" / "Terrace.log";
        log::open_file(m_file);
    }
    void TearDown() override
    {
        log::open_file(std::nullopt);
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_file;
};

TEST(LoggerFormatTest, LinesCarryUtcDateTimeTargetAndLevel)
{
    struct Case {
        long long unix_seconds;
        log::Level level;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {1781290800, log::Level::Warn, "赛程源失败", "[2026-06-12][19:00:00][terrace_lib::services::schedule][WARN] 赛程源失败"},
        {0, log::Level::Error, "x", "[1970-01-01][00:00:00][terrace_lib::services::schedule][ERROR] x"},
        // A message cannot forge a line of its own.
        {0, log::Level::Warn, "a\n[1970-01-01][00:00:00][x][ERROR] b\r\x1b",
         "[1970-01-01][00:00:00][terrace_lib::services::schedule][WARN] a\\n[1970-01-01][00:00:00][x][ERROR] b\\r\\x1b"},
    };
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(log::format_line(c.unix_seconds, c.level, log::kTargetSchedule, c.message), c.expected);
    }
    unsetenv("TZ");
    tzset();
}

TEST_F(LoggerTest, OnlyWarnAndErrorReachTheFile)
{
    LOG_INFO(log::kTargetLib, "数据库初始化完成: /tmp/app.db");
    LOG_WARN(log::kTargetLib, "注册全局热键失败（可能已被占用）: taken");
    LOG_ERROR(log::kTargetLib, "boom");
    const std::string text = read_file(m_file);
    EXPECT_EQ(text.find("数据库初始化完成"), std::string::npos);
    const std::string line = R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[terrace_lib\]\[(WARN|ERROR)\] [^\n]*\n)";
    EXPECT_TRUE(std::regex_match(text, std::regex("(" + line + "){2}"))) << text;
}

TEST_F(LoggerTest, InfoMessagesAreNeverFormatted)
{
    int evaluated = 0;
    auto message = [&] {
        ++evaluated;
        return std::string("x");
    };
    LOG_INFO(log::kTargetLib, message());
    EXPECT_EQ(evaluated, 0);
    LOG_WARN(log::kTargetLib, message());
    EXPECT_EQ(evaluated, 1);
}

TEST_F(LoggerTest, FileStartsAfreshPastTheLimitAndStaysOneFile)
{
    const std::string payload(300, 'x');
    std::string last;
    for (int i = 0; i < 200; ++i) {
        last = "line " + std::to_string(i) + " " + payload;
        LOG_WARN(log::kTargetLib, last);
        ASSERT_LE(std::filesystem::file_size(m_file), log::kFileLimitBytes);
    }
    const std::string text = read_file(m_file);
    EXPECT_LT(text.size(), 200u * payload.size());
    EXPECT_NE(text.find(last), std::string::npos);
    // The file was started afresh: its first line is a later one than the very first line.
    EXPECT_EQ(text.find("line 0 "), std::string::npos);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_file.parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(LoggerTest, AnOversizedExistingFileIsReplacedAtTheFirstWrite)
{
    log::open_file(std::nullopt);
    std::ofstream(m_file) << std::string(log::kFileLimitBytes + 100, 'o');
    log::open_file(m_file);
    LOG_WARN(log::kTargetLib, "fresh");
    const std::string text = read_file(m_file);
    EXPECT_EQ(text.find("ooo"), std::string::npos);
    EXPECT_EQ(text.rfind("[", 0), 0u);
    EXPECT_NE(text.find("fresh"), std::string::npos);
}

} // namespace
} // namespace terrace
