/*
 * Uses ownership of a bus name to settle which process of a user is the running one. claim exports
 * an object, requests the name and derives the role from the answer. A secondary then calls
 * activate_owner, which arrives in the owner's on_method_call; from there activated runs the
 * handler, or notes the request until on_activate supplies one. The destructor, claim and release
 * share m_registration, where 0 means that no object is exported.
 */
#include "app/single_instance.h"

#include <utility>

namespace terrace {

namespace {

// The interface a desktop uses to activate an application that owns its bus name. Open is taken
// as an activation (the program opens no files); there are no actions.
constexpr const char* kApplicationInterface = "org.freedesktop.Application";
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "<method name='Open'><arg type='as' name='uris' direction='in'/>"
    "<arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "<method name='ActivateAction'><arg type='s' name='action_name' direction='in'/>"
    "<arg type='av' name='parameter' direction='in'/><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";

// RequestName's flag and answers (D-Bus specification).
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
constexpr guint32 kExists = 3;

// Bounds the calls to the bus itself, RequestName and ReleaseName; an activation has its own,
// longer wait.
constexpr int kBusCallTimeoutMs = 10000;

// Takes over the error and frees it, so a caller must finish inspecting it first. Null is
// accepted.
std::string error_text(GError* error)
{
    std::string text = error ? error->message : "unknown failure";
    if (error)
        g_error_free(error);
    return text;
}

// "com.terrace.app" -> "/com/terrace/app", the object path the desktop derives from the name.
std::string object_path_for(const std::string& name)
{
    // Bus names may contain '-', object paths may not, hence the second replacement.
    std::string path = "/" + name;
    for (char& c : path) {
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    }
    return path;
}

} // namespace

SingleInstance::SingleInstance(std::string name, std::string object_path)
    : m_name(std::move(name)), m_object_path(std::move(object_path))
{
}

SingleInstance::~SingleInstance()
{
    // The registration holds a raw pointer to this object, so it has to go before the object does.
    if (m_bus && m_registration)
        g_dbus_connection_unregister_object(m_bus, m_registration);
    if (m_bus)
        g_object_unref(m_bus);
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& name, GDBusConnection* bus)
{
    // The constructor is private, out of reach of make_unique. The role starts as Unguarded, so
    // each early return below yields that role together with a problem text.
    std::unique_ptr<SingleInstance> instance(new SingleInstance(name, object_path_for(name)));
    GError* error = nullptr;
    // Both ways yield one reference of our own, which the destructor drops.
    instance->m_bus = bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!instance->m_bus) {
        instance->m_problem = error_text(error);
        return instance;
    }

    // The object is in place before the name is taken, so a second start that finds the name
    // owned always finds someone to answer.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable kVTable = {&SingleInstance::on_method_call, nullptr, nullptr, {}};
    // Requests will reach this exact object through the raw pointer. Handing the unique_ptr to the
    // caller does not move the object, so the pointer stays good.
    instance->m_registration = g_dbus_connection_register_object(
        instance->m_bus, instance->m_object_path.c_str(), node->interfaces[0], &kVTable, instance.get(), nullptr, &error);
    g_dbus_node_info_unref(node);
    if (!instance->m_registration) {
        instance->m_problem = error_text(error);
        return instance;
    }

    // Without the flag the bus would queue this process behind the owner and make it the owner
    // later, when the first one ends.
    GVariant* reply = g_dbus_connection_call_sync(
        instance->m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        kBusCallTimeoutMs, nullptr, &error);
    if (!reply) {
        instance->m_problem = error_text(error);
        return instance;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
        instance->m_role = Role::Primary;
    } else if (answer == kExists) {
        instance->m_role = Role::Secondary;
        // A secondary never answers for the name, so its object is withdrawn. The 0 keeps the
        // destructor from unregistering it a second time.
        g_dbus_connection_unregister_object(instance->m_bus, instance->m_registration);
        instance->m_registration = 0;
    } else {
        instance->m_problem = "RequestName answered " + std::to_string(answer);
    }
    return instance;
}

bool SingleInstance::activate_owner(std::chrono::milliseconds timeout)
{
    if (m_role != Role::Secondary)
        return false;
    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
    GError* error = nullptr;
    // Auto-start is off because only a running owner is of use here: if it has just gone, the call
    // should fail rather than have the bus launch a program. g_variant_new consumes the builder,
    // which therefore needs no clearing.
    GVariant* reply = g_dbus_connection_call_sync(m_bus, m_name.c_str(), m_object_path.c_str(), kApplicationInterface,
                                                  "Activate", g_variant_new("(a{sv})", &platform_data), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(timeout.count()),
                                                  nullptr, &error);
    m_waited = timeout;
    if (!reply) {
        // Must come before error_text, which frees the error. Only a timeout counts as silence;
        // other failures, such as an owner that has left the bus, get the other wording in
        // unanswered_text.
        m_owner_silent = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        m_problem = error_text(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

std::string SingleInstance::unanswered_text() const
{
    // Rounds up to whole seconds: 30000 ms gives 30999 / 1000 = 30, and 1500 ms gives 2499 / 1000
    // = 2.
    if (m_owner_silent)
        return "另一个看台实例正在运行，但在 " + std::to_string((m_waited.count() + 999) / 1000) + " 秒内没有响应";
    return "另一个看台实例正在运行，但无法与它取得联系";
}

void SingleInstance::on_activate(std::function<void()> handler)
{
    m_handler = std::move(handler);
    // The flag is cleared before the call, so a handler that sets another handler does not trigger
    // the same request again.
    if (m_pending && m_handler) {
        m_pending = false;
        m_handler();
    }
}

// Requests that come before there is a handler collapse into one flag, so several of them lead to
// a single call later.
void SingleInstance::activated()
{
    if (m_handler)
        m_handler();
    else
        m_pending = true;
}

void SingleInstance::release()
{
    // Only an owner has a name to give back; for the other roles this does nothing.
    if (m_role != Role::Primary || !m_bus)
        return;
    if (m_registration) {
        g_dbus_connection_unregister_object(m_bus, m_registration);
        m_registration = 0;
    }
    // Synchronous on purpose: restart_process replaces the process image right after release
    // returns, and the bus must have handled the request by then. A failure is ignored.
    GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ReleaseName",
                                                  g_variant_new("(s)", m_name.c_str()), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    // No longer the owner, so a repeated release returns at the first check.
    m_role = Role::Unguarded;
}

void SingleInstance::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                    GVariant*, GDBusMethodInvocation* invocation, gpointer self)
{
    const std::string name = method;
    if (name == "Activate" || name == "Open") {
        // Answered first: the caller is a start that ends as soon as it hears back.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        static_cast<SingleInstance*>(self)->activated();
        return;
    }
    // ActivateAction ends here. It gets an error rather than no reply, since an unanswered caller
    // would wait until its own timeout.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED,
                                          "this application has no actions");
}

} // namespace terrace
