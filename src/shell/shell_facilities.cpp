/*
 * Carries out the "shell:" calls that the router passes on. The router tries start_background
 * first, which takes only the updater's known names and hands their responder to a worker-backed
 * facility. Any other name goes to handle, which checks that it exists and is granted to the
 * window, then picks the facility by name and returns the answer's value. Failures leave both
 * methods as exceptions, so the router must still hold the responder when one is thrown.
 */
#include "shell/shell_facilities.h"

#include <climits>

#include <glib.h>

#include "base/app_error.h"
#include "commands/args.h"
#include "base/logger.h"
#include "shell/autostart.h"
#include "shell/gobject_ptr.h"
#include "shell/grants.h"
#include "shell/refusal.h"

namespace terrace::shell {

namespace {

inline constexpr const char* kPageLogTarget = "terrace_page";

// The page names a level by its word ("warn") or by its number (1 = error ... 5 = trace).
log::Level read_level(const Args& args)
{
    const nlohmann::json& value = args.value("level");
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        // The cast relies on log::Level numbering its levels 1 to 5, so 0 or 6 must not reach it;
        // they fall through to the failure below.
        if (number >= 1 && number <= 5)
            return static_cast<log::Level>(number);
    } else if (value.is_string()) {
        // ASCII folding does not depend on the locale, so "WARN" and "Warn" both match "warn".
        GCharPtr folded(g_ascii_strdown(value.get<std::string>().c_str(), -1));
        const std::string word = folded.get();
        if (word == "error")
            return log::Level::Error;
        if (word == "warn" || word == "warning")
            return log::Level::Warn;
        if (word == "info")
            return log::Level::Info;
        if (word == "debug")
            return log::Level::Debug;
        if (word == "trace")
            return log::Level::Trace;
    }
    args.fail("level", "invalid value: " + describe_json_value(value) + ", expected a log level");
}

// Returns a reference into the caller's optional, which must outlive its use; the callers pass a
// member of m_config.
const std::filesystem::path& require(const std::optional<std::filesystem::path>& path, const char* what)
{
    if (!path)
        throw AppError::io(std::string("no ") + what + " directory");
    return *path;
}

} // namespace

// The other members are built from m_config, so it has to stay declared first in the class.
ShellFacilities::ShellFacilities(ShellFacilitiesConfig config)
    : m_config(std::move(config)), m_store(m_config.data_dir), m_opener(m_config.url_launcher),
      m_updater(m_config.updater, m_config.spawn, m_config.emit)
{
}

bool ShellFacilities::start_background(const std::string& window, const std::string& command,
                                       std::unique_ptr<Responder>& responder)
{
    constexpr std::string_view kUpdaterPrefix = "shell:updater.";
    // An unknown updater name also returns false, and handle then refuses it as not found.
    if (command.rfind(kUpdaterPrefix, 0) != 0 || !UpdaterFacility::knows(command.substr(kUpdaterPrefix.size())))
        return false;
    // Checked before the responder is moved, because the router answers this refusal through it.
    if (!shell_command_granted(window, command))
        throw ShellRefusal(command + " not allowed on window '" + window + "'");
    // From here the caller's `responder` is null. "shell:updater.check" starts "check".
    m_updater.start(command.substr(kUpdaterPrefix.size()), std::shared_ptr<Responder>(std::move(responder)));
    return true;
}

nlohmann::ordered_json ShellFacilities::handle(const std::string& window, const std::string& command,
                                               const nlohmann::json& args_object)
{
    // Existence comes before the grant, since the grant check is also false for unknown names and
    // would report them as not allowed.
    if (!is_shell_command(command))
        throw ShellRefusal("Command " + command + " not found");
    if (!shell_command_granted(window, command))
        throw ShellRefusal(command + " not allowed on window '" + window + "'");

    const Args args(command, args_object);
    const std::string name = command.substr(kShellPrefix.size());

    // "window." has 7 characters, so "window.minimize" passes on "minimize".
    if (name.rfind("window.", 0) == 0)
        return m_config.window_actions(window, name.substr(7));

    if (name == "store.get")
        return m_store.get(args.text("key"));
    if (name == "store.set") {
        const std::string key = args.text("key");
        m_store.set(key, args.value("value"));
        return nullptr;
    }
    if (name == "store.delete")
        return m_store.erase(args.text("key"));
    if (name == "store.save") {
        m_store.save();
        return nullptr;
    }

    if (name == "log.log") {
        const log::Level level = read_level(args);
        const std::string message = args.text("message");
        TERRACE_LOG(level, kPageLogTarget, message);
        return nullptr;
    }

    if (name == "opener.open_url") {
        m_opener.open_url(args.text("url"));
        return nullptr;
    }

    if (name == "process.exit") {
        const std::int64_t code = args.integer("code");
        // Checked while still 64 bits wide: 2147483648 is refused here instead of being narrowed
        // to another exit code.
        if (code < INT_MIN || code > INT_MAX)
            args.fail("code", "invalid value: integer `" + std::to_string(code) + "`, expected i32");
        m_config.exit_process(static_cast<int>(code));
        return nullptr;
    }
    if (name == "process.restart") {
        m_config.restart_process();
        return nullptr;
    }

    if (name == "autostart.enable") {
        enable_autostart(require(m_config.home_dir, "home"), m_config.executable);
        return nullptr;
    }
    if (name == "autostart.disable") {
        disable_autostart(require(m_config.home_dir, "home"));
        return nullptr;
    }
    if (name == "autostart.is_enabled")
        return autostart_enabled(require(m_config.home_dir, "home"));

    // Reached by a name that the grant table lists but no branch above handles.
    throw ShellRefusal("Command " + command + " not found");
}

} // namespace terrace::shell
