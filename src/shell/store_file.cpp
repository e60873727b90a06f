#include "shell/store_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "commands/dispatcher.h"
#include "net/lenient_json.h"
#include "shell/store_file_reader.h"
#include "store/set_aside.h"

namespace terrace::shell {

namespace {

AppError os_error(const std::string& what) { return AppError::io(what + ": " + std::strerror(errno)); }

// What one member adds to the store's text: "key":value.
std::size_t member_bytes(const std::string& key, const nlohmann::ordered_json& value)
{
    return to_wire_text(nlohmann::ordered_json(key)).size() + 1 + to_wire_text(value).size();
}

} // namespace

void StoreFile::load_once()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_directory)
        return;
    const std::filesystem::path path = *m_directory / kStoreFileName;
    StoreFileContent content = read_store_file(path);
    switch (content.state) {
    case StoreFileContent::State::Missing:
        break;
    case StoreFileContent::State::Read:
        m_entries = std::move(content.entries);
        m_text_bytes = to_wire_text(m_entries).size();
        break;
    case StoreFileContent::State::Damaged:
        // Like a damaged app.db: the page starts on an empty store and the old bytes stay on
        // disk under a new name, where the next save cannot reach them.
        try {
            const auto moved = set_aside_broken(path, m_now());
            LOG_ERROR(log::kTargetLib, "设置文件 " + path.string() + " 已损坏（" + content.problem + "），已移至 " +
                                           moved.string() + "，以空设置继续；原文件保留，未删除");
        } catch (const AppError& error) {
            m_unusable = content.problem + "，且无法移开";
            LOG_ERROR(log::kTargetLib, "设置文件 " + path.string() + " 已损坏（" + content.problem + "），" +
                                           error.detail() + "；以空设置继续，设置不会保存，原文件保持原样");
        }
        break;
    case StoreFileContent::State::Unusable:
        // A directory is not ours to move, and a file this user may not read may be another
        // user's good one: both stay where they are, and nothing is saved over them.
        m_unusable = content.problem;
        LOG_ERROR(log::kTargetLib, "设置文件 " + path.string() + " 无法使用（" + content.problem +
                                       "），以空设置继续；设置不会保存，该位置的内容保持原样");
        break;
    }
}

void StoreFile::require_usable() const
{
    if (m_unusable)
        throw AppError::io("设置文件 " + (*m_directory / kStoreFileName).string() + " 无法使用（" + *m_unusable +
                           "），设置未保存");
}

nlohmann::ordered_json StoreFile::get(const std::string& key)
{
    load_once();
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nlohmann::ordered_json(nullptr) : *found;
}

void StoreFile::set(const std::string& key, nlohmann::ordered_json value)
{
    if (key.size() > kMaxStoreKeyBytes)
        throw AppError::invalid_input("settings.json 的键长 " + std::to_string(key.size()) + " 字节，超过 " +
                                      std::to_string(kMaxStoreKeyBytes) + " 字节");
    // The value sits one level below the file's object, and the file must read back.
    if (lenient_json::depth_of(value) >= lenient_json::kMaxDepth)
        throw AppError::invalid_input("settings.json 的值 \"" + lenient_json::valid_utf8(key) + "\" 嵌套超过 " +
                                      std::to_string(lenient_json::kMaxDepth - 1) + " 层");
    load_once();
    require_usable();
    // The store is small and the page sets a key or two per session, so the member is found by
    // walking the object; only reading the file has to stay linear in the number of keys.
    auto found = m_entries.find(key);
    const bool added = found == m_entries.end();
    const std::size_t before = added ? 0 : member_bytes(key, *found);
    const std::size_t after = member_bytes(key, value);
    const std::size_t text_bytes = m_text_bytes - before + after + (added && !m_entries.empty() ? 1 : 0);
    if (text_bytes > kMaxStoreBytes && text_bytes > m_text_bytes)
        throw AppError::invalid_input("settings.json 将达 " + std::to_string(text_bytes) + " 字节，超过上限 " +
                                      std::to_string(kMaxStoreBytes) + " 字节，\"" + lenient_json::valid_utf8(key) +
                                      "\" 未写入");
    if (added)
        m_entries.get_ref<nlohmann::ordered_json::object_t&>().emplace_back(key, std::move(value));
    else
        *found = std::move(value);
    m_text_bytes = text_bytes;
}

bool StoreFile::erase(const std::string& key)
{
    load_once();
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    m_text_bytes -= member_bytes(key, *found) + (m_entries.size() > 1 ? 1 : 0);
    m_entries.erase(found);
    return true;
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
        throw AppError::io("应用数据目录未知，设置未保存");
    require_usable();
    // Loading and set() keep every entry within the limit; the check makes sure that a file
    // which could not be read back is never written.
    if (lenient_json::depth_of(m_entries) > lenient_json::kMaxDepth)
        throw AppError::invalid_input("settings.json 嵌套超过 " + std::to_string(lenient_json::kMaxDepth) + " 层，未保存");
    const std::filesystem::path target = *m_directory / kStoreFileName;
    std::string temp = (*m_directory / (std::string(kStoreFileName) + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw os_error("无法创建 settings.json 的临时文件");
    const std::string text = to_wire_text(m_entries);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const AppError error = os_error("无法写入 settings.json");
            ::close(fd);
            ::unlink(temp.c_str());
            throw error;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const AppError error = os_error("无法写入 settings.json");
        ::unlink(temp.c_str());
        throw error;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const AppError error = os_error("无法替换 settings.json");
        ::unlink(temp.c_str());
        throw error;
    }
}

} // namespace terrace::shell
