#pragma once
// Puts a new executable in place of the running one. The new file is written beside the old one
// as "<exe>.new" while it arrives, synced, given the old file's mode and renamed over the old
// path, so that an interruption at any point leaves either the old file or the new one whole,
// never a mix; a "<exe>.new" that an interruption leaves behind is removed at the next start.
// Blocking file work; call it from a worker thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace terrace {

// Whether `executable` (an absolute path with its links resolved) belongs to the system's
// package manager: under `system_prefix` ("/usr") but not under its "local" folder.
bool is_system_package_path(const std::filesystem::path& executable,
                            const std::filesystem::path& system_prefix = "/usr");

// Why the program must not replace `executable` itself, as a display text, or nothing when it
// may: the file (links resolved) belongs to the system's package manager, or its directory
// cannot be written.
std::optional<std::string> self_install_refusal(const std::filesystem::path& executable,
                                                const std::filesystem::path& system_prefix = "/usr");

// The new executable being written as "<exe>.new". Removed again when dropped before install();
// while it exists it holds an exclusive lock on the file, so that another instance of the
// program starting meanwhile leaves it alone. Move-only.
class StagedExecutable {
public:
    // Creates "<executable>.new" exclusively, never following a link; a leftover that no running
    // instance holds is removed first. Throws AppError with a display text.
    static StagedExecutable create(const std::filesystem::path& executable);

    StagedExecutable(StagedExecutable&& other) noexcept;
    StagedExecutable& operator=(StagedExecutable&&) = delete;
    StagedExecutable(const StagedExecutable&) = delete;
    ~StagedExecutable();

    // Appends bytes. Throws AppError.
    void write(std::string_view bytes);
    // Checks that the file is an executable, gives it the old file's mode and syncs it. Throws
    // AppError.
    void finish();
    // Renames the finished file over the executable. Throws AppError, leaving the old file.
    void install();

    const std::filesystem::path& path() const { return m_path; }

private:
    StagedExecutable(std::filesystem::path executable, std::filesystem::path path, int fd);
    [[noreturn]] void fail_with_errno(const std::string& what);

    std::filesystem::path m_executable;
    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_head;   // the first bytes, to tell an executable
    bool m_finished = false;
};

// Removes a "<executable>.new" that an interrupted update left behind: only a regular file or a
// link of exactly that name (a link itself, never what it points to), and not while another
// running instance holds it. Returns whether something was removed.
bool remove_stale_staged_executable(const std::filesystem::path& executable);

} // namespace terrace
