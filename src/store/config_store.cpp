#include "store/config_store.h"

#include "base/app_error.h"
#include "base/logger.h"
#include "store/secret_store.h"
#include "store/state.h"

namespace terrace {

namespace {

// The value of a live row, or nothing. A failure while running the query is reported like any
// other database error: treating it as "absent" would let a busy database switch a user's
// reminders back on or answer NOT_FOUND for a key that exists.
std::optional<std::string> read_row(AppState& state, const std::string& key)
{
    return state.db.with([&](Connection& db) -> std::optional<std::string> {
        auto query = db.prepare("SELECT value FROM app_config WHERE key = ?1 AND deleted_at IS NULL");
        query.bind(1, key);
        if (!query.step())
            return std::nullopt;
        return query.text(0);
    });
}

void write_row(AppState& state, const std::string& key, const std::string& value)
{
    state.db.with([&](Connection& db) {
        auto statement = db.prepare(
            "INSERT INTO app_config (key, value, updated_at) VALUES (?1, ?2, datetime('now', 'localtime')) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
            "deleted_at = NULL");
        statement.bind(1, key).bind(2, value);
        statement.run();
    });
}

// The value a secret-bearing key reads as, given its live row's value. Called without the lock.
std::string read_secret(AppState& state, const std::string& key, std::string row_value)
{
    try {
        if (auto secret = state.secrets->lookup(key))
            return std::move(*secret);
    } catch (const SecretStoreUnavailable& error) {
        LOG_WARN(log::kTargetLib,
                 "系统密钥环不可用，配置项 '" + key + "' 改用数据库中的值: " + std::string(error.what()));
    }
    return row_value;
}

} // namespace

bool is_secret_key(std::string_view key) { return key == kFootballDataTokenKey || key == kAiProfileKey; }

std::optional<std::string> get_config_value(AppState& state, const std::string& key)
{
    auto row = read_row(state, key);
    if (!row || !is_secret_key(key))
        return row;
    return read_secret(state, key, std::move(*row));
}

void set_config_value(AppState& state, const std::string& key, const std::string& value)
{
    if (!is_secret_key(key)) {
        write_row(state, key, value);
        return;
    }
    // The secret store is written first: if it cannot take the value, the row (which may still
    // hold an older value in clear) stays as it was and nothing is stored in clear. An empty value
    // removes the item, so a cleared token or profile really leaves the keyring. A database that
    // can no longer be written is found out before the keyring is touched.
    if (state.db.poisoned())
        throw AppError::custom(kPoisonedLockText);
    try {
        if (value.empty())
            state.secrets->clear(key);
        else
            state.secrets->store(key, value);
    } catch (const SecretStoreUnavailable& error) {
        // The library's detail is for whoever reads the log; the user is told what to do.
        LOG_WARN(log::kTargetLib, "系统密钥环不可用，配置项 '" + key + "' 未保存: " + std::string(error.what()));
        throw AppError::custom(kSecretStoreUnavailableText);
    }
    write_row(state, key, "");
}

std::vector<AppConfig> list_config_values(AppState& state)
{
    auto rows = state.db.with([](Connection& db) {
        std::vector<AppConfig> list;
        auto query = db.prepare("SELECT key, value FROM app_config WHERE deleted_at IS NULL ORDER BY key");
        while (query.step())
            list.push_back({query.text(0), query.text(1)});
        return list;
    });
    for (auto& row : rows) {
        if (is_secret_key(row.key))
            row.value = read_secret(state, row.key, std::move(row.value));
    }
    return rows;
}

bool delete_config_value(AppState& state, const std::string& key)
{
    const bool secret = is_secret_key(key);
    // A deleted row is never read again, so a secret key's row also drops any value an older
    // release left in clear.
    const bool marked = state.db.with([&](Connection& db) {
        auto statement = db.prepare(
            secret ? "UPDATE app_config SET deleted_at = datetime('now', 'localtime'), value = '' "
                     "WHERE key = ?1 AND deleted_at IS NULL"
                   : "UPDATE app_config SET deleted_at = datetime('now', 'localtime') "
                     "WHERE key = ?1 AND deleted_at IS NULL");
        statement.bind(1, key);
        statement.run();
        return db.changes() > 0;
    });
    if (marked && secret) {
        try {
            state.secrets->clear(key);
        } catch (const SecretStoreUnavailable& error) {
            LOG_WARN(log::kTargetLib,
                     "系统密钥环不可用，配置项 '" + key + "' 的密钥未能移除: " + std::string(error.what()));
        }
    }
    return marked;
}

} // namespace terrace
