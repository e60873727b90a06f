#pragma once
// The base URLs of every outside service. Each is an environment variable with a built-in
// default, read here and nowhere else, so tests can point them at local stand-ins.

#include <string>

namespace terrace::endpoints {

// The product's own data storage: schedule source 1 and the update manifest.
std::string data_url();
std::string schedule_mirror_url();
std::string schedule_raw_url();
std::string football_data_url();
std::string anthropic_url();
std::string openai_url();

} // namespace terrace::endpoints
