#include "shell/store_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "base/app_error.h"
#include "commands/dispatcher.h"
#include "base/logger.h"
#include "net/lenient_json.h"

namespace terrace::shell {

namespace {

AppError os_error(const std::string& what) { return AppError::io(what + ": " + std::strerror(errno)); }

} // namespace

void StoreFile::load_once()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_directory)
        return;
    std::ifstream in(*m_directory / kStoreFileName, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A damaged file (a foreign edit, a full disk in an older version) must not keep the page
    // from starting: it reads as empty and is replaced on the next save. So does a file nested
    // too deep, which is refused while parsing, before such a value exists in memory.
    nlohmann::ordered_json parsed;
    try {
        parsed = lenient_json::parse_bounded_ordered(text);
    } catch (const AppError&) {
        parsed = nullptr;
    }
    if (parsed.is_object())
        m_entries = std::move(parsed);
    else
        LOG_WARN(log::kTargetLib, std::string("settings.json is not a JSON object and reads as empty"));
}

nlohmann::ordered_json StoreFile::get(const std::string& key)
{
    load_once();
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nlohmann::ordered_json(nullptr) : *found;
}

void StoreFile::set(const std::string& key, nlohmann::ordered_json value)
{
    // The value sits one level below the file's object, and the file must read back.
    if (lenient_json::depth_of(value) >= lenient_json::kMaxDepth)
        throw AppError::invalid_input("settings.json 的值 \"" + lenient_json::valid_utf8(key) + "\" 嵌套超过 " +
                                      std::to_string(lenient_json::kMaxDepth - 1) + " 层");
    load_once();
    m_entries[key] = std::move(value);
}

bool StoreFile::erase(const std::string& key)
{
    load_once();
    return m_entries.erase(key) > 0;
}

const nlohmann::ordered_json& StoreFile::entries()
{
    load_once();
    return m_entries;
}

void StoreFile::save()
{
    load_once();
    if (!m_directory)
        throw AppError::io("the application data directory is unknown");
    // Loading and set() keep every entry within the limit; the check makes sure that a file
    // which could not be read back is never written.
    if (lenient_json::depth_of(m_entries) > lenient_json::kMaxDepth)
        throw AppError::invalid_input("settings.json 嵌套超过 " + std::to_string(lenient_json::kMaxDepth) + " 层，未保存");
    const std::filesystem::path target = *m_directory / kStoreFileName;
    std::string temp = (*m_directory / (std::string(kStoreFileName) + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw os_error("cannot create a temporary file for settings.json");
    const std::string text = to_wire_text(m_entries);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const AppError error = os_error("cannot write settings.json");
            ::close(fd);
            ::unlink(temp.c_str());
            throw error;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const AppError error = os_error("cannot write settings.json");
        ::unlink(temp.c_str());
        throw error;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const AppError error = os_error("cannot replace settings.json");
        ::unlink(temp.c_str());
        throw error;
    }
}

} // namespace terrace::shell
