// The memory an update costs: the package goes to the disk as it arrives, so a large one raises
// the process's peak resident memory by little, whatever its size.

#include <fstream>
#include <iostream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/updater.h"
#include "package_server.h"
#include "signed_packages.h"
#include "temp_dir.h"

namespace terrace {
namespace {

using testing::PackageServer;
using testing::SignedPackages;
using testing::TempDir;

// A field of /proc/self/status in bytes (e.g. "VmHWM", the peak resident memory).
std::size_t status_bytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            std::size_t kib = 0;
            value >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// Starts counting the peak resident memory again from what is resident now.
bool reset_peak()
{
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return static_cast<bool>(clear_refs);
}

TEST(UpdateMemory, A200MegabyteUpdateRaisesThePeakMemoryByAtMost64MiB)
{
    constexpr std::size_t kPackageBytes = 200u * 1024 * 1024;
    constexpr std::size_t kBound = 64u * 1024 * 1024;
    TempDir dir;

    // A program padded to 200 MiB, written in slices so the test itself holds little of it.
    const auto source = dir.path() / "terrace-0.2.0";
    {
        std::ofstream out(source, std::ios::binary);
        const std::string program = testing::read_bytes("/bin/true");
        out << program;
        std::string slice(1024 * 1024, '\0');
        for (std::size_t i = 0; i < slice.size(); ++i)
            slice[i] = static_cast<char>(i * 131 % 251);
        for (std::size_t written = program.size(); written < kPackageBytes; written += slice.size())
            out.write(slice.data(), static_cast<std::streamsize>(std::min(slice.size(), kPackageBytes - written)));
    }
    const SignedPackages release(source, "0.2.0", SignedPackages::Set::ReleaseOnly);
    std::filesystem::remove(source);

    const auto executable = dir.path() / "bin" / "terrace";
    std::filesystem::create_directories(executable.parent_path());
    std::filesystem::copy_file("/bin/false", executable);
    ::chmod(executable.c_str(), 0755);

    PackageServer server;
    server.serve("/package", release.path("package"));
    const auto manifest = dir.path() / "update.json";
    std::ofstream(manifest) << nlohmann::json{
        {"version", "0.2.0"},
        {"platforms",
         {{"linux-x86_64", {{"url", server.url("/package")}, {"signature", release.base64("package.ed.minisig")}}}}}};
    server.serve("/terrace/update.json", manifest);

    Updater updater(UpdaterConfig{.manifest_url = server.url("/terrace/update.json"),
                                  .public_key = release.base64("trusted.pub"),
                                  .current_version = "0.1.3",
                                  .executable = executable});
    ASSERT_TRUE(reset_peak()) << "the kernel does not let the peak be reset";
    const std::size_t resident = status_bytes("VmRSS");
    ASSERT_TRUE(updater.check());
    updater.download_and_install({});
    const std::size_t growth = status_bytes("VmHWM") - std::min(resident, status_bytes("VmHWM"));

    EXPECT_EQ(std::filesystem::file_size(executable), kPackageBytes) << "the update was not installed";
    EXPECT_LE(growth, kBound) << "peak memory grew by " << growth / (1024 * 1024) << " MiB";
    RecordProperty("peak_growth_kib", std::to_string(growth / 1024));
    std::cout << "peak resident memory grew by " << growth / 1024 << " KiB for a " << kPackageBytes / (1024 * 1024)
              << " MiB update\n";
}

} // namespace
} // namespace terrace
