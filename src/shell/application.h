#pragma once
// The running application on GTK and WebKit: the shared web context, the windows by label, the
// call routing and the managed state. It is the AppHandle the core uses. Created, and its
// windows used, on the main thread; emit, post_to_main and spawn may be called from any thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "shell/call_router.h"
#include "shell/opener.h"
#include "shell/shell_facilities.h"
#include "shell/web_context.h"
#include "shell/window.h"
#include "store/state.h"
#include "base/worker_pool.h"

namespace terrace::shell {

struct ShellOptions {
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> home_dir;
    std::filesystem::path executable;
    AssetProvider assets;
    UrlLauncher url_launcher;
    std::function<void(int code)> exit_process;
    std::function<void()> restart_process;
    std::shared_ptr<Updater> updater;
    bool automation = false;
};

class Application : public AppHandle {
public:
    // Requires an initialised GTK on the calling thread, which becomes the main thread.
    explicit Application(ShellOptions options);
    ~Application() override;

    // Opens a window; a label already in use is refused with ShellRefusal.
    Window& open_window(const WindowOptions& options);
    Window* find_window(const std::string& label);

    Dispatcher& dispatcher() { return m_dispatcher; }
    ShellFacilities& facilities() { return m_facilities; }
    WebKitWebContext* web_context() const { return m_context.get(); }
    bool automation_enabled() const { return m_options.automation; }

    // Registers the managed state; once only.
    void register_state(std::unique_ptr<AppState> state);

    // Sends a page message of window `window` to its destination (main thread).
    void route_call(const std::string& window, const std::string& token, const std::string& message_text,
                    std::unique_ptr<Responder> responder);
    // Hands an outside web link to the desktop through the opener's allow-list.
    void open_external(const std::string& url);

    // AppHandle
    AppState& state() override;
    void emit(const std::string& event, const nlohmann::json& payload) override;
    // Emits to the page of the window `label` only (nothing when there is none). Any thread.
    void emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload);
    void emit_outcome(const std::string& topic, const std::string& event, const nlohmann::json& payload) override;
    std::optional<Outcome> latest_outcome(const std::string& topic) const override { return m_outcomes.latest(topic); }
    // Every topic's latest outcome, for the document-start script of a page that loads now.
    nlohmann::json outcomes_snapshot() const { return m_outcomes.snapshot(); }
    void post_to_main(std::function<void()> work) override;
    void spawn(std::function<void()> work) override;
    WorkerPool& worker_pool() override { return m_pool; }

    // Ends the process with `code` the way the page's exit request does (after pending answers).
    void exit_process(int code) { m_options.exit_process(code); }
    // Holds a service that must live as long as the application (the tray, the shortcut).
    void keep_alive(std::shared_ptr<void> service) { m_services.push_back(std::move(service)); }
    std::optional<std::filesystem::path> data_dir() const override { return m_options.data_dir; }

private:
    static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session, gpointer self);
    nlohmann::ordered_json window_action(const std::string& label, const std::string& action);
    void deliver_to_all(std::string script);

    ShellOptions m_options;
    GObjectPtr<WebKitWebContext> m_context;
    std::map<std::string, std::unique_ptr<Window>> m_windows;
    std::unique_ptr<AppState> m_state;
    std::vector<std::shared_ptr<void>> m_services;
    OutcomeBoard m_outcomes;
    WorkerPool m_pool;
    Dispatcher m_dispatcher;
    ShellFacilities m_facilities;
    CallRouter m_router;
    Opener m_opener;
};

} // namespace terrace::shell
