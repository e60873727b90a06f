/*
 * Loads a test document whole into a string, and throws when it cannot be opened.
 */
#pragma once
// Reads a document of tests/fixtures by name.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace terrace::testing {

inline std::string read_fixture(const char* name)
{
    // Two parents up from tests/support/fixture_file.h is tests, which holds fixtures.
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace terrace::testing
