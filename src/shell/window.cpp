#include "shell/window.h"

#include <cstdlib>
#include <optional>

#include "base/logger.h"
#include "shell/acceleration.h"
#include "shell/application.h"
#include "shell/call_router.h"
#include "shell/envelope.h"
#include "shell/grants.h"
#include "shell/opener.h"
#include "shell/refusal.h"
#include "shell/script_reply.h"
#include "shell/shim.h"
#include "shell/web_context.h"

namespace terrace::shell {

namespace {

// A page that may read the store file through the facility gets its contents up front.
constexpr const char* kStoreSnapshotGrant = "shell:store.get";

WebKitHardwareAccelerationPolicy webkit_acceleration_policy(AccelerationPolicy policy)
{
    switch (policy) {
    case AccelerationPolicy::Always:
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case AccelerationPolicy::OnDemand:
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    case AccelerationPolicy::Never:
        break;
    }
    return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

} // namespace

Window::Window(Application& app, const WindowOptions& options)
    : m_app(app), m_label(options.label), m_token(new_channel_token()),
      m_content(adopt(webkit_user_content_manager_new()))
{
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), kMessageHandlerName,
                                                                           nullptr);
    g_signal_connect(m_content.get(), "script-message-with-reply-received::terrace", G_CALLBACK(on_message), this);
    install_shim();

    // Only the main page can be driven by a test's automation session, and only when the
    // application was started for it.
    const gboolean automated = app.automation_enabled() && m_label == "main";
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                          "user-content-manager", m_content.get(), "is-controlled-by-automation",
                                          automated, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(
        settings, webkit_acceleration_policy(acceleration_policy_from(std::getenv(kAccelerationVariable))));

    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, options.title.c_str());
    gtk_window_set_default_size(m_window, options.width, options.height);
    if (options.min_width > 0 || options.min_height > 0) {
        GdkGeometry hints{};
        hints.min_width = options.min_width;
        hints.min_height = options.min_height;
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(m_window, options.decorated);
    gtk_window_set_resizable(m_window, options.resizable);
    // A window that cannot be resized ignores its default size and takes its content's natural
    // size; the size request on the view gives it the inner size asked for.
    if (!options.resizable)
        gtk_widget_set_size_request(GTK_WIDGET(m_view), options.width, options.height);
    gtk_window_set_keep_above(m_window, options.always_on_top);
    gtk_window_set_skip_taskbar_hint(m_window, options.skip_taskbar);
    if (options.center)
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);

    const std::string uri = std::string("terrace://localhost") + options.path;
    webkit_web_view_load_uri(m_view, uri.c_str());
    if (options.visible)
        gtk_widget_show_all(GTK_WIDGET(m_window));
    else
        gtk_widget_show(GTK_WIDGET(m_view));
}

void Window::install_shim()
{
    // The store file as it is now, taken again for every load: a page that saved the agreement
    // and then reloads must see its own answer, not the file of the window's first load.
    std::optional<nlohmann::ordered_json> snapshot;
    if (shell_command_granted(m_label, kStoreSnapshotGrant))
        snapshot = m_app.facilities().store().entries();
    if (m_shim)
        webkit_user_content_manager_remove_script(m_content.get(), m_shim.get());
    m_shim.reset(webkit_user_script_new(shim_script(m_token, snapshot, m_app.outcomes_snapshot()).c_str(),
                                        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(m_content.get(), m_shim.get());
}

Window::~Window()
{
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(GTK_WIDGET(m_window));
}

void Window::evaluate(const std::string& script)
{
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

nlohmann::ordered_json Window::act(const std::string& action)
{
    GtkWidget* widget = GTK_WIDGET(m_window);
    if (action == "minimize")
        gtk_window_iconify(m_window);
    else if (action == "maximize")
        gtk_window_maximize(m_window);
    else if (action == "toggle_maximize") {
        if (gtk_window_is_maximized(m_window))
            gtk_window_unmaximize(m_window);
        else
            gtk_window_maximize(m_window);
    } else if (action == "is_maximized")
        return static_cast<bool>(gtk_window_is_maximized(m_window));
    else if (action == "close" || action == "hide")
        gtk_widget_hide(widget);   // closing a window only ever hides it
    else if (action == "show") {
        gtk_widget_show(widget);
        gtk_window_present(m_window);
    } else if (action == "set_focus")
        gtk_window_present_with_time(m_window, GDK_CURRENT_TIME);
    else if (action == "unminimize")
        gtk_window_deiconify(m_window);
    else if (action == "start_dragging")
        start_dragging();
    else
        throw ShellRefusal("Command shell:window." + action + " not found");
    return nullptr;
}

void Window::start_dragging()
{
    // A move drag continues the pointer grab of the button press that started it; without a
    // recorded press on this page there is nothing to continue.
    if (!m_last_press.valid)
        throw ShellRefusal("start_dragging needs a mouse button press on the window");
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_last_press.button), m_last_press.x_root,
                               m_last_press.y_root, m_last_press.time);
}

gboolean Window::on_delete(GtkWidget* widget, GdkEvent*, gpointer)
{
    gtk_widget_hide(widget);
    return TRUE;   // the close is cancelled: windows live until the process ends
}

gboolean Window::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto* self = static_cast<Window*>(data);
    if (event->width != self->m_last_width || event->height != self->m_last_height) {
        const bool first = self->m_last_width == 0 && self->m_last_height == 0;
        self->m_last_width = event->width;
        self->m_last_height = event->height;
        if (!first)
            self->evaluate(emit_script("shell:window-resized", nullptr));
    }
    return FALSE;
}

gboolean Window::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto* self = static_cast<Window*>(data);
    if (event->type == GDK_BUTTON_PRESS)
        self->m_last_press = {true, event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                              event->time};
    return FALSE;   // the page still receives the press
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* self = static_cast<Window*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw_uri ? raw_uri : "";

    // Pages stay on the application's origin, in the window they were opened in; a web link
    // goes to the desktop's browser, and nothing else is loaded at all.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (g_ascii_strncasecmp(uri.c_str(), "http://", 7) == 0 || g_ascii_strncasecmp(uri.c_str(), "https://", 8) == 0) {
        try {
            self->m_app.open_external(uri);
        } catch (const std::exception& error) {
            LOG_WARN(log::kTargetLib, std::string("cannot open an outside link: ") + error.what());
        }
    } else {
        LOG_WARN(log::kTargetLib, "navigation refused: " + uri);
    }
    return TRUE;
}

void Window::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    // The new script reaches the web process before the document's response does (both travel
    // on the same ordered channel), so the document that this load commits runs it.
    if (event == WEBKIT_LOAD_STARTED)
        static_cast<Window*>(data)->install_shim();
}

GtkWidget* Window::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;   // pages never open windows of their own
}

gboolean Window::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data)
{
    auto* self = static_cast<Window*>(data);
    auto responder = std::make_unique<ScriptReplyResponder>(reply);
    const char* page_uri = webkit_web_view_get_uri(self->m_view);
    if (!page_uri || !is_app_uri(page_uri)) {
        responder->reject_text(kForeignMessageText);
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        responder->reject_text("invalid IPC message: expected a JSON text");
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    self->m_app.route_call(self->m_label, self->m_token, text.get(), std::move(responder));
    return TRUE;
}

} // namespace terrace::shell
