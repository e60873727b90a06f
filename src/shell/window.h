#pragma once
// One top-level window of the application: a GtkWindow holding one web view with its own user
// content manager, so that every page message is known to come from this window. Windows are
// created and used on the main thread and live until the process ends: a close request hides.

#include <string>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"

namespace terrace::shell {

class Application;

struct WindowOptions {
    std::string label;
    std::string title;
    std::string path = "/";   // the page's path on the application origin
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool center = true;
    bool decorated = true;
    bool resizable = true;
    bool visible = true;
    // Flags of floating windows such as the ticker.
    bool always_on_top = false;
    bool skip_taskbar = false;
};

class Window {
public:
    Window(Application& app, const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_view; }

    // Runs one of the page's window operations ("minimize", "is_maximized", ...); throws
    // ShellRefusal for an unknown one.
    nlohmann::ordered_json act(const std::string& action);

    // Evaluates a script in the top frame of the page; the script must come from encoded JSON.
    void evaluate(const std::string& script);

private:
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);

    void start_dragging();
    // (Re)places the document-start script: the channel shim with this window's token and, for
    // a page granted the store file, its current contents.
    void install_shim();

    Application& m_app;
    std::string m_label;
    std::string m_token;
    GObjectPtr<WebKitUserContentManager> m_content;
    struct UserScriptUnref {
        void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
    };
    std::unique_ptr<WebKitUserScript, UserScriptUnref> m_shim;   // the script now installed
    GtkWindow* m_window = nullptr;     // owned by GTK's toplevel list
    WebKitWebView* m_view = nullptr;   // owned by m_window
    int m_last_width = 0;
    int m_last_height = 0;
    struct Press {
        bool valid = false;
        guint button = 0;
        gint x_root = 0;
        gint y_root = 0;
        guint32 time = 0;
    } m_last_press;
};

} // namespace terrace::shell
