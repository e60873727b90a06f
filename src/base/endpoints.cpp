/*
 * Looks up each service's base URL in the environment at every call, with a built-in default
 * behind it; nothing is cached.
 */
#include "base/endpoints.h"

#include <cstdlib>

namespace terrace::endpoints {

namespace {

// A set, non-empty variable wins; trailing slashes are dropped so paths join cleanly.
std::string setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    std::string url = value && *value ? value : fallback;
    // All trailing slashes go, so "host//" becomes "host"; a value of slashes alone ends up empty
    // and does not return to the fallback.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

std::string data_url() { return setting("TERRACE_DATA_URL", "https://data.terrace-app.com"); }
std::string schedule_mirror_url() { return setting("TERRACE_SCHEDULE_MIRROR_URL", "https://cdn.jsdelivr.net"); }
std::string schedule_raw_url() { return setting("TERRACE_SCHEDULE_RAW_URL", "https://raw.githubusercontent.com"); }
std::string football_data_url() { return setting("TERRACE_FOOTBALL_DATA_URL", "https://api.football-data.org"); }
std::string anthropic_url() { return setting("TERRACE_ANTHROPIC_URL", "https://api.anthropic.com"); }
std::string openai_url() { return setting("TERRACE_OPENAI_URL", "https://api.openai.com"); }

} // namespace terrace::endpoints
