#include "net/self_install.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/app_error.h"

namespace terrace {

namespace {

[[noreturn]] void fail(const std::string& text) { throw AppError::custom(text); }

bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }

[[noreturn]] void fail_unwritable(const std::filesystem::path& directory)
{
    fail("无法写入安装目录 " + directory.string() + "，看台可能由系统软件包管理器安装，请通过软件包管理器更新");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void install_executable(const std::filesystem::path& executable, std::string_view bytes)
{
    if (bytes.size() < 4 || bytes.substr(0, 4) != std::string_view("\x7f" "ELF", 4))
        fail("更新包不是可执行文件，已拒绝");
    if (executable.empty())
        fail("无法确定程序文件的位置，不能安装更新");

    struct stat old_file {};
    if (::lstat(executable.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode))
        fail("程序文件 " + executable.string() + " 不是普通文件，不能安装更新");

    const std::filesystem::path directory = executable.parent_path();
    const std::filesystem::path staged = executable.string() + ".new";

    // A leftover of an interrupted update is ours to replace.
    if (::unlink(staged.c_str()) != 0 && errno != ENOENT) {
        if (is_permission_error(errno))
            fail_unwritable(directory);
        fail("无法清理上次未完成的更新文件 " + staged.string() + "：" + std::strerror(errno));
    }
    FileDescriptor file(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (file.get() < 0) {
        if (is_permission_error(errno))
            fail_unwritable(directory);
        fail("无法写入更新文件 " + staged.string() + "：" + std::strerror(errno));
    }

    auto give_up = [&](const std::string& what) {
        const std::string reason = std::strerror(errno);
        ::close(file.release());
        ::unlink(staged.c_str());
        fail(what + "：" + reason);
    };
    if (!write_all(file.get(), bytes))
        give_up("写入更新文件失败");
    if (::fchmod(file.get(), old_file.st_mode & 07777) != 0)
        give_up("设置更新文件权限失败");
    if (::fsync(file.get()) != 0)
        give_up("同步更新文件到磁盘失败");
    if (::close(file.release()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(staged.c_str());
        fail("写入更新文件失败：" + reason);
    }
    if (::rename(staged.c_str(), executable.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(staged.c_str());
        fail("替换程序文件失败：" + reason);
    }
    // The rename itself reaches the disk only with the directory.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace terrace
