#pragma once
// One running instance per user. The first start owns the application's name on the session bus
// and answers org.freedesktop.Application there; a later start of the same user finds the name
// taken, asks the owner to bring its main window forward and ends before it builds anything.
// Created on the main thread before GTK starts; the owner's requests arrive on the main context.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

namespace terrace {

class SingleInstance {
public:
    enum class Role {
        Primary,     // this process owns the name and answers activation requests
        Secondary,   // another process owns it: hand over to it and end
        Unguarded,   // no session bus (or it refused): run on, alone or not
    };

    // Claims `name` (a bus name such as com.terrace.app) without queueing for it, on `bus` or
    // (when null) the session bus. Never throws; why a claim failed is in problem().
    static std::unique_ptr<SingleInstance> claim(const std::string& name, GDBusConnection* bus = nullptr);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role role() const { return m_role; }
    const std::string& problem() const { return m_problem; }

    // How long a second start waits for the owner: it may still be starting (its main loop not
    // yet running) and answers once it is.
    static constexpr std::chrono::milliseconds kActivateTimeout{30000};

    // Secondary: asks the owner to activate (show its main window) and waits up to `timeout` for
    // its answer. False, with problem() saying why (the bus library's words), when it did not
    // answer.
    bool activate_owner(std::chrono::milliseconds timeout = kActivateTimeout);
    // After activate_owner failed: what the user is told, in Chinese ("… 在 30 秒内没有响应" when
    // the owner stayed silent for the whole wait).
    std::string unanswered_text() const;

    // Primary: what an activation request does. A request that arrived before a handler was
    // set is served when it is set.
    void on_activate(std::function<void()> handler);

    // Primary: gives the name up at once, so that a new process image (a restart after an
    // update) can claim it.
    void release();

private:
    SingleInstance(std::string name, std::string object_path);
    static void on_method_call(GDBusConnection* bus, const gchar* sender, const gchar* object_path,
                               const gchar* interface, const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);
    void activated();

    std::string m_name;
    std::string m_object_path;
    Role m_role = Role::Unguarded;
    std::string m_problem;
    bool m_owner_silent = false;   // the last activation request timed out
    std::chrono::milliseconds m_waited{0};
    GDBusConnection* m_bus = nullptr;   // owned (one reference)
    guint m_registration = 0;
    std::function<void()> m_handler;
    bool m_pending = false;
};

} // namespace terrace
