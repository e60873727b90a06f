/*
 * Serves the page's greeting, host facts and stored key/value configuration. Each body reads what
 * it needs from Args, works through the app handle, and either returns JSON or throws; the
 * dispatcher turns that outcome into the one answer the page gets. The bodies keep no state of
 * their own, and the page can reach them only after register_config_commands has put them in the
 * table.
 */
#include "commands/config.h"

#include "base/app_error.h"
#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "base/data_dir.h"
#include "store/config_store.h"
#include "store/state.h"

namespace terrace {

namespace {

using Json = nlohmann::ordered_json;

// The names of the platform this binary was built for.
#if defined(__x86_64__)
constexpr const char* kTargetArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kTargetArch = "aarch64";
#elif defined(__i386__)
constexpr const char* kTargetArch = "x86";
#else
constexpr const char* kTargetArch = "unknown";
#endif

Json greet(const Args& args, AppHandle&)
{
    const auto name = args.text("name");
    if (name.empty())
        throw CommandError("INVALID_INPUT", "名称不能为空");
    return "Hello, " + name + "! 这是来自看台原生核心的问候。";
}

Json get_system_info(const Args&, AppHandle& app)
{
    // Bytes of the path that are not UTF-8 become U+FFFD when the answer is serialised.
    const auto dir = app.data_dir();
    // data_dir() may have no path to give; the member is then the text "unknown", so the page gets
    // a string either way.
    return Json{{"os", "linux"},
                {"arch", kTargetArch},
                {"app_version", kAppVersion},
                {"data_dir", dir ? dir->string() : std::string("unknown")}};
}

Json get_all_config(const Args&, AppHandle& app)
{
    Json list = Json::array();
    for (const auto& row : list_config_values(app.state()))
        list.push_back(Json{{"key", row.key}, {"value", row.value}});
    return list;
}

AppError missing_key(const std::string& key) { return AppError::not_found("配置项 '" + key + "' 不存在"); }

Json get_config(const Args& args, AppHandle& app)
{
    const auto key = args.text("key");
    auto value = get_config_value(app.state(), key);
    if (!value)
        throw missing_key(key);
    return *value;
}

Json set_config(const Args& args, AppHandle& app)
{
    // Both arguments are read before the empty check, so a missing value is refused as an argument
    // error even when the key is empty. The limit counts bytes: 85 three-byte characters (255
    // bytes) fit, 86 (258) do not.
    const auto key = args.bounded_text("key", kMaxKeyBytes);
    const auto value = args.text("value");
    if (key.empty())
        throw AppError::invalid_input("配置键不能为空");
    set_config_value(app.state(), key, value);
    return nullptr;
}

Json delete_config(const Args& args, AppHandle& app)
{
    const auto key = args.text("key");
    if (!delete_config_value(app.state(), key))
        throw missing_key(key);
    return nullptr;
}

} // namespace

void register_config_commands(Dispatcher& dispatcher)
{
    // None of these opts in to answer reuse, so each call runs its body again.
    dispatcher.add("greet", CommandKind::Sync, greet);
    dispatcher.add("get_system_info", CommandKind::Sync, get_system_info);
    dispatcher.add("get_all_config", CommandKind::Sync, get_all_config);
    dispatcher.add("get_config", CommandKind::Sync, get_config);
    dispatcher.add("set_config", CommandKind::Sync, set_config);
    dispatcher.add("delete_config", CommandKind::Sync, delete_config);
}

} // namespace terrace
