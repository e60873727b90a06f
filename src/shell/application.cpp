/*
 * Ties the windows, the call routing, the worker pool and the managed state together on the GTK
 * main thread. A page's call enters at route_call and goes to the router, which works over the
 * dispatcher and the facilities. Events go the other way, as scripts evaluated in one window or in
 * all of them; sends from other threads are posted to the main thread, because the window map has
 * no lock. state() throws until register_state has run.
 */
#include "shell/application.h"

#include "base/app_error.h"
#include "base/data_dir.h"
#include "shell/envelope.h"
#include "shell/main_thread.h"
#include "shell/refusal.h"

namespace terrace::shell {

// Members are built in the order the class declares them, not the order of this list: the options
// come first because the facilities read them, and the router comes after the two objects it
// refers to. The callbacks capture `this`, so the object must stay at its address.
Application::Application(ShellOptions options)
    : m_options(std::move(options)),
      m_dispatcher(*this),
      m_facilities(ShellFacilitiesConfig{
          m_options.data_dir, m_options.home_dir, m_options.executable, m_options.url_launcher,
          [this](const std::string& label, const std::string& action) { return window_action(label, action); },
          m_options.exit_process, m_options.restart_process, m_options.updater,
          [this](std::function<void()> work) { spawn(std::move(work)); },
          [this](const std::string& event, const nlohmann::json& payload) { emit(event, payload); }}),
      m_router(m_dispatcher, m_facilities),
      m_opener(m_options.url_launcher)
{
    mark_main_thread();
    m_context = create_web_context(m_options.data_dir, m_options.assets);
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        g_signal_connect(m_context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
    }
}

// The signal handler goes first, since it carries `this` as its data. The windows are then
// destroyed while the router and the web context still exist, and the pool is joined before the
// members its work may use are destroyed.
Application::~Application()
{
    g_signal_handlers_disconnect_by_data(m_context.get(), this);
    m_windows.clear();
    m_pool.join();
}

Window& Application::open_window(const WindowOptions& options)
{
    // Without this check emplace would keep the old entry, and the reference returned below could
    // point to a destroyed window.
    if (m_windows.count(options.label))
        throw ShellRefusal("a window labelled '" + options.label + "' already exists");
    auto window = std::make_unique<Window>(*this, options);
    Window& ref = *window;
    m_windows.emplace(options.label, std::move(window));
    return ref;
}

Window* Application::find_window(const std::string& label)
{
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second.get();
}

void Application::register_state(std::unique_ptr<AppState> state)
{
    // Replacing the state would destroy the object that earlier callers of state() hold by
    // reference.
    if (m_state)
        throw AppError::custom("the application state is registered already");
    m_state = std::move(state);
}

void Application::route_call(const std::string& window, const std::string& token, const std::string& message_text,
                             std::unique_ptr<Responder> responder)
{
    m_router.route(window, token, message_text, std::move(responder));
}

void Application::open_external(const std::string& url) { m_opener.open_url(url); }

nlohmann::ordered_json Application::window_action(const std::string& label, const std::string& action)
{
    Window* window = find_window(label);
    if (!window)
        throw ShellRefusal("no window labelled '" + label + "'");
    return window->act(action);
}

AppState& Application::state()
{
    if (!m_state)
        throw AppError::custom("state not registered");
    return *m_state;
}

void Application::emit(const std::string& event, const nlohmann::json& payload)
{
    deliver_to_all(emit_script(event, payload));
}

void Application::emit_outcome(const std::string& topic, const std::string& event, const nlohmann::json& payload)
{
    // Recorded before it is sent, so outcomes_snapshot already holds it for a page that loads
    // while the script is on its way.
    const Outcome outcome = m_outcomes.record(topic, event, payload);
    deliver_to_all(emit_script(event, payload, outcome.seq));
}

void Application::deliver_to_all(std::string script)
{
    // The closure owns the script because posted work can run after this function has returned.
    auto deliver = [this, script = std::move(script)] {
        for (auto& [label, window] : m_windows)
            window->evaluate(script);
    };
    if (on_main_thread())
        deliver();
    else
        post_to_main_thread(std::move(deliver));
}

void Application::emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload)
{
    // The script is built now, on the calling thread, so `payload` need not outlive the call. The
    // window is looked up only at delivery, and a label with no window by then is skipped quietly.
    auto deliver = [this, label, script = emit_script(event, payload)] {
        if (Window* window = find_window(label))
            window->evaluate(script);
    };
    if (on_main_thread())
        deliver();
    else
        post_to_main_thread(std::move(deliver));
}

void Application::post_to_main(std::function<void()> work) { post_to_main_thread(std::move(work)); }

void Application::spawn(std::function<void()> work) { m_pool.spawn(std::move(work)); }

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kProductName);
    webkit_application_info_set_version(info, 0, 1, 3);
    webkit_automation_session_set_application_info(session, info);
    // The session holds its own reference to the info, so the local one is released here.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* Application::on_automation_create_view(WebKitAutomationSession*, gpointer self)
{
    // The session drives the main page itself; it never gets a window of its own.
    Window* main = static_cast<Application*>(self)->find_window("main");
    // Null when the main window has not been opened, which leaves the session without a view.
    return main ? main->web_view() : nullptr;
}

} // namespace terrace::shell
