#pragma once
// Signed update packages made by the minisign tool (tests/fixtures/update/make-signed-packages.sh)
// in a temporary directory, with fresh keys each time.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sodium.h>

#include "temp_dir.h"

namespace terrace::testing {

// The whole content of a file; empty when it cannot be read.
inline std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SignedPackages {
public:
    enum class Set { All, ReleaseOnly };

    // Signs a copy of `package` (by default a small executable of the system) as release
    // `version`: every signature the script makes, or (for a big package) only the release's own
    // package.ed.minisig.
    explicit SignedPackages(const std::filesystem::path& package = "/bin/true", const std::string& version = "0.2.0",
                            Set set = Set::All)
    {
        const auto script =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "update" / "make-signed-packages.sh";
        const std::string command = "sh '" + script.string() + "' '" + m_dir.path().string() + "' '" + package.string() +
                                    "' '" + version + "'" + (set == Set::ReleaseOnly ? " release-only" : "");
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot make the signed packages (is minisign installed?)");
    }

    std::filesystem::path path(const std::string& name) const { return m_dir.path() / name; }
    std::string read(const std::string& name) const
    {
        if (!std::filesystem::exists(path(name)))
            throw std::runtime_error("missing " + path(name).string());
        return read_bytes(path(name));
    }
    // A key file or a signature file in the base64 form that the build setting and the manifest
    // carry.
    std::string base64(const std::string& name) const
    {
        const std::string bytes = read(name);
        std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);  // the terminating NUL
        return text;
    }

private:
    TempDir m_dir;
};

} // namespace terrace::testing
