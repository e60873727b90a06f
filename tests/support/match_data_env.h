#pragma once
// What the import and score tests share: app.db with the match tables behind a FakeApp, one
// loopback stand-in serving every outside service of the match data (the TERRACE_* settings
// point at it), and the log file of the run.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http_stand_in.h"
#include "base/logger.h"
#include "match_fixture.h"

namespace terrace::testing {

inline constexpr const char* kSource1Path = "/terrace/data/worldcup-2026.json";
inline constexpr const char* kSource2Path = "/gh/openfootball/worldcup.json@master/2026/worldcup.json";
inline constexpr const char* kSource3Path = "/openfootball/worldcup.json/master/2026/worldcup.json";
inline constexpr const char* kFootballDataPath = "/v4/competitions/WC/matches";

inline ScriptedAnswer reply(int status, std::string body)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

class MatchDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"TERRACE_DATA_URL", "TERRACE_SCHEDULE_MIRROR_URL", "TERRACE_SCHEDULE_RAW_URL",
                                 "TERRACE_FOOTBALL_DATA_URL"})
            ::setenv(name, stand_in.base_url().c_str(), 1);
        ::unsetenv("FOOTBALL_DATA_TOKEN");
        use_log(db.dir());
    }
    void TearDown() override
    {
        log::open_file(std::nullopt);
        ::unsetenv("FOOTBALL_DATA_TOKEN");
    }

    // Sends the log to a fresh file in `dir`; log_text reads that file.
    void use_log(const std::filesystem::path& dir)
    {
        m_log = dir / "logs" / "terrace.log";
        log::open_file(m_log);
    }

    std::string url(const char* path) const { return stand_in.base_url() + path; }

    std::vector<std::string> requested_paths()
    {
        std::vector<std::string> paths;
        for (const auto& request : stand_in.requests())
            paths.push_back(request.path);
        return paths;
    }

    std::string log_text()
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> log_lines_with(const std::string& piece)
    {
        std::vector<std::string> lines;
        std::istringstream in(log_text());
        for (std::string line; std::getline(in, line);)
            if (line.find(piece) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    std::int64_t count(const char* table)
    {
        return db.db().with([&](Connection& connection) {
            auto statement = connection.prepare(std::string("SELECT COUNT(*) FROM ") + table);
            statement.step();
            return statement.integer(0);
        });
    }

    MatchDatabase db;
    HttpStandIn stand_in;

private:
    std::filesystem::path m_log;
};

} // namespace terrace::testing
