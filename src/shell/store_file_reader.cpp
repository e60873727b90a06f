#include "shell/store_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/app_error.h"
#include "net/lenient_json.h"

namespace terrace::shell {

namespace {

std::string too_large(std::size_t bytes)
{
    return "大小 " + std::to_string(bytes) + " 字节超过上限 " + std::to_string(kMaxStoreFileBytes) + " 字节";
}

StoreFileContent problem(StoreFileContent::State state, std::string text)
{
    StoreFileContent content;
    content.state = state;
    content.problem = std::move(text);
    return content;
}

StoreFileContent unreadable(int error)
{
    return problem(StoreFileContent::State::Unusable, std::string("无法读取: ") + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

nlohmann::ordered_json read_store_text(std::string_view text)
{
    if (text.size() > kMaxStoreFileBytes)
        throw AppError::json(too_large(text.size()));
    // An array is refused before it is built: millions of small elements would cost many times
    // the file's size in memory only to be thrown away.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '[')
        throw AppError::json("不是 JSON 对象");
    nlohmann::ordered_json entries = lenient_json::parse_bounded_ordered(text);
    if (!entries.is_object())
        throw AppError::json("不是 JSON 对象");
    return entries;
}

StoreFileContent read_store_file(const std::filesystem::path& path)
{
    // Non-blocking, so that a named pipe in the file's place cannot stall start-up at the open.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // No file, or no data directory to hold one (that failure is the setup step's to report).
    if (file.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? StoreFileContent{} : unreadable(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return unreadable(errno);
    if (S_ISDIR(info.st_mode))
        return problem(StoreFileContent::State::Unusable, "是一个目录");
    if (!S_ISREG(info.st_mode))
        return problem(StoreFileContent::State::Unusable, "不是普通文件");
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxStoreFileBytes)
        return problem(StoreFileContent::State::Damaged, too_large(static_cast<std::size_t>(info.st_size)));

    // One byte past the cap tells a file that grew since fstat from one that fits.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (filled <= kMaxStoreFileBytes) {
        if (filled == text.size())
            text.resize(std::min(text.size() * 2, kMaxStoreFileBytes + 1));
        const ssize_t n = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    text.resize(filled);

    StoreFileContent content;
    try {
        content.entries = read_store_text(text);
        content.state = StoreFileContent::State::Read;
    } catch (const AppError& error) {
        return problem(StoreFileContent::State::Damaged, error.detail());
    }
    return content;
}

} // namespace terrace::shell
