/*
 * Replaces a program file by way of a sibling file that is staged, checked and then renamed. A
 * StagedExecutable is created, written in pieces, finished and installed, in that order; install()
 * refuses a file that was not finished. The object owns one descriptor throughout, and that
 * descriptor carries both the lock and the identity of the file, so each step that touches the
 * path first compares it with the open file. Creation and the start-up clean-up share one routine
 * for leftovers, which uses the lock to tell an abandoned file from one in use.
 */
#include "net/self_install.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/app_error.h"

namespace terrace {

namespace {

[[noreturn]] void fail(const std::string& text) { throw AppError::custom(text); }

bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string unwritable_text(const std::filesystem::path& directory)
{
    return "无法写入安装目录 " + directory.string() + "，看台可能由系统软件包管理器安装，请通过软件包管理器更新";
}

std::filesystem::path staged_path_of(const std::filesystem::path& executable)
{
    return executable.string() + ".new";
}

// Inode numbers repeat between file systems, so the device has to match as well.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `path` still names the file open as `fd` (nobody replaced it meanwhile).
bool names_open_file(const std::filesystem::path& path, int fd)
{
    // lstat does not follow links, so a link put at the path counts as a different file even when
    // it points to the open one.
    struct stat named {};
    struct stat open {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && same_file(named, open);
}

// After Failed, errno still holds the cause, and create() builds its message from it.
enum class Leftover { Absent, Removed, InUse, NotAFile, Failed };

// Removes a staged file left behind, unless a running instance still holds its lock. A link is
// removed as a link; anything else of that name (a folder, a device) is left alone.
Leftover remove_leftover(const std::filesystem::path& staged)
{
    struct stat found {};
    if (::lstat(staged.c_str(), &found) != 0)
        return errno == ENOENT ? Leftover::Absent : Leftover::Failed;
    if (S_ISLNK(found.st_mode))
        return ::unlink(staged.c_str()) == 0 ? Leftover::Removed : Leftover::Failed;
    if (!S_ISREG(found.st_mode))
        return Leftover::NotAFile;
    // The name may have changed since the lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps
    // the open from hanging on a FIFO.
    const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Leftover::Failed;
    Leftover result = Leftover::Failed;
    // The lock comes before the name check. Until it is held, another instance may rename or
    // remove the file, and the unlink would then hit whatever took over the name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? Leftover::InUse : Leftover::Failed;
    else if (names_open_file(staged, fd))
        result = ::unlink(staged.c_str()) == 0 ? Leftover::Removed : Leftover::Failed;
    // close() may overwrite errno, which the caller still needs.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The mode of the executable to replace, which must be a regular file.
mode_t executable_mode(const std::filesystem::path& executable)
{
    struct stat old_file {};
    if (::lstat(executable.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode))
        fail("程序文件 " + executable.string() + " 不是普通文件，不能安装更新");
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100755 becomes 0755.
    return old_file.st_mode & 07777;
}

} // namespace

bool is_system_package_path(const std::filesystem::path& executable, const std::filesystem::path& system_prefix)
{
    const std::filesystem::path path = executable.lexically_normal();
    std::filesystem::path prefix = system_prefix.lexically_normal();
    if (!prefix.has_filename())
        prefix = prefix.parent_path();  // "/usr/" is "/usr"
    // Compares whole path components, not characters: with prefix "/usr", "/usr/bin/x" matches and
    // leaves in_path at "bin", "/usr/local/x" leaves it at "local", and "/usrdata/x" does not
    // match. A path equal to the prefix has nothing left and counts as outside.
    const auto [in_prefix, in_path] = std::mismatch(prefix.begin(), prefix.end(), path.begin(), path.end());
    if (in_prefix != prefix.end() || in_path == path.end())
        return false;
    return *in_path != "local";
}

std::optional<std::string> self_install_refusal(const std::filesystem::path& executable,
                                                const std::filesystem::path& system_prefix)
{
    std::error_code ec;
    // If the links cannot be resolved, the path is judged as given.
    std::filesystem::path real = std::filesystem::canonical(executable, ec);
    if (ec)
        real = executable;
    if (is_system_package_path(real, system_prefix))
        return "看台由系统软件包管理器安装（" + real.string() + "），不能自行替换，请通过软件包管理器更新";
    // A rename changes entries of the directory, so the right to write there matters, not the mode
    // of the old file.
    const std::filesystem::path directory = real.parent_path();
    // The effective user's rights decide, as they do for the rename.
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) != 0)
        return unwritable_text(directory);
    return std::nullopt;
}

StagedExecutable StagedExecutable::create(const std::filesystem::path& executable)
{
    if (executable.empty())
        fail("无法确定程序文件的位置，不能安装更新");
    // Called for its check alone, so that a target that is no regular file is refused before
    // anything is created.
    executable_mode(executable);
    const std::filesystem::path staged = staged_path_of(executable);
    // O_EXCL makes creation fail when the name is taken, so two instances cannot write the same
    // file. Mode 0700 keeps it private to the owner until finish() sets the final mode.
    const auto open_staged = [&] {
        return ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    };

    int fd = open_staged();
    if (fd < 0 && errno == EEXIST) {
        // The first three cases end in a throw. Absent means the leftover vanished after the
        // failed open, so it is retried just like Removed; the retry happens once, and a second
        // failure is reported below.
        switch (remove_leftover(staged)) {
        case Leftover::InUse: fail("另一个看台进程正在安装更新（" + staged.string() + "），请稍后再试");
        case Leftover::NotAFile: fail("更新文件的位置 " + staged.string() + " 已被其他内容占用，不能安装更新");
        case Leftover::Failed:
            if (is_permission_error(errno))
                fail(unwritable_text(executable.parent_path()));
            fail("无法清理上次未完成的更新文件 " + staged.string() + "：" + std::strerror(errno));
        case Leftover::Absent:
        case Leftover::Removed: fd = open_staged(); break;
        }
    }
    if (fd < 0) {
        if (is_permission_error(errno))
            fail(unwritable_text(executable.parent_path()));
        fail("无法写入更新文件 " + staged.string() + "：" + std::strerror(errno));
    }
    // From here the object owns the descriptor, so a failure to lock also closes and removes the
    // new file.
    StagedExecutable file(executable, staged, fd);
    // Taken at once, so that a starting instance that finds the file leaves it to us.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        file.fail_with_errno("无法锁定更新文件");
    return file;
}

StagedExecutable::StagedExecutable(std::filesystem::path executable, std::filesystem::path path, int fd)
    : m_executable(std::move(executable)), m_path(std::move(path)), m_fd(fd)
{
}

// The lock belongs to the open file, so it moves along with the descriptor. The source is left
// with -1, which makes its destructor do nothing.
StagedExecutable::StagedExecutable(StagedExecutable&& other) noexcept
    : m_executable(std::move(other.m_executable)), m_path(std::move(other.m_path)), m_fd(other.m_fd),
      m_head(std::move(other.m_head)), m_finished(other.m_finished)
{
    other.m_fd = -1;
    other.m_path.clear();
}

// Closing the descriptor also releases the lock. After install() the path is empty, so only the
// close remains.
StagedExecutable::~StagedExecutable()
{
    if (m_fd < 0)
        return;
    // Removed only while it is still the file written here.
    if (!m_path.empty() && names_open_file(m_path, m_fd))
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

void StagedExecutable::fail_with_errno(const std::string& what)
{
    fail(what + "：" + std::strerror(errno));
}

void StagedExecutable::write(std::string_view bytes)
{
    // Gathers the first four bytes across pieces of any size: a piece of 1 byte and then one of 10
    // add 1 and 3.
    if (m_head.size() < 4)
        m_head.append(bytes.substr(0, 4 - m_head.size()));
    if (!write_all(m_fd, bytes))
        fail_with_errno("写入更新文件失败");
}

void StagedExecutable::finish()
{
    if (m_head != std::string_view("\x7f" "ELF", 4))
        fail("更新包不是可执行文件，已拒绝");
    // The mode is read from the old file now and set before the sync, so that the sync covers it
    // too.
    if (::fchmod(m_fd, executable_mode(m_executable)) != 0)
        fail_with_errno("设置更新文件权限失败");
    if (::fsync(m_fd) != 0)
        fail_with_errno("同步更新文件到磁盘失败");
    m_finished = true;
}

void StagedExecutable::install()
{
    if (!m_finished)
        fail("更新文件尚未写完，不能安装");
    if (!names_open_file(m_path, m_fd))
        fail("更新文件 " + m_path.string() + " 已被替换，已拒绝安装");
    // The target is checked again, since it may have changed since create(); the rename would
    // replace a link itself rather than the file behind it.
    executable_mode(m_executable);
    if (::rename(m_path.c_str(), m_executable.c_str()) != 0) {
        if (is_permission_error(errno))
            fail(unwritable_text(m_executable.parent_path()));
        fail_with_errno("替换程序文件失败");
    }
    // The staged name no longer exists, so the destructor must have nothing to remove.
    m_path.clear();
    // The rename itself reaches the disk only with the directory.
    const int directory = ::open(m_executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure to open or sync the directory is not reported
    // as a failed install.
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

bool remove_stale_staged_executable(const std::filesystem::path& executable)
{
    // An empty path would otherwise turn into ".new" in the working directory.
    return !executable.empty() && remove_leftover(staged_path_of(executable)) == Leftover::Removed;
}

} // namespace terrace
