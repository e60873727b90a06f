#pragma once
// The user's settings: text rows of app_config with soft delete. The values of the secret-bearing
// keys live in the desktop secret store; their rows keep the key, the stamps and the soft-delete
// mark with an empty value. Any thread may call these; each holds the database lock for one
// statement and never while it talks to the secret store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terrace {

struct AppState;

inline constexpr const char* kFootballDataTokenKey = "football_data_token";
inline constexpr const char* kAiProfileKey = "ai_profile";

// One live setting as the page sees it.
struct AppConfig {
    std::string key;
    std::string value;
};

// What the user reads when a secret-bearing setting cannot be saved: the desktop's keyring is not
// running, locked or without a default collection, and what to do about it.
inline constexpr const char* kSecretStoreUnavailableText =
    "系统密钥环不可用：桌面的密钥环服务（Secret Service）未运行、未解锁或没有默认密钥集合，设置未保存。"
    "请启动并解锁系统密钥环（登录密钥环）后重试。";

// Whether the key's value belongs in the secret store (football_data_token, ai_profile).
bool is_secret_key(std::string_view key);

// The value of a live key, compared byte for byte; nothing when the key is absent or deleted.
// A secret-bearing key reads the secret store's item, else the row's value (a row written before
// values moved to the secret store, or the blank row of a cleared secret); when the secret store
// cannot be reached the row's value is used and a warning is logged. Throws AppError.
std::optional<std::string> get_config_value(AppState& state, const std::string& key);

// Writes the key, making a deleted key live again; created_at keeps its first value. A
// secret-bearing key stores its value in the secret store first (an empty value removes the item)
// and then writes the row with an empty value; when the secret store cannot be used nothing is
// written, the library's reason is logged and AppError Custom kSecretStoreUnavailableText is thrown.
void set_config_value(AppState& state, const std::string& key, const std::string& value);

// Every live key, ordered by key, with values read as get_config_value does. Throws AppError.
std::vector<AppConfig> list_config_values(AppState& state);

// Marks a live key deleted; false when no live row has the key. A secret-bearing key's row is
// blanked and its secret-store item removed as well (a failure there is only logged: a deleted key
// never reads the item again). Throws AppError.
bool delete_config_value(AppState& state, const std::string& key);

} // namespace terrace
