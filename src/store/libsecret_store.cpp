/*
 * Reads, writes and deletes secrets as libsecret items, each identified by an application
 * attribute and a key attribute. Every operation starts a Deadline, opens its own service
 * connection under it and hands the same cancellable to the later bus calls, so one timeout covers
 * the whole sequence rather than each step. store, clear and check_usable insist on an unlocked
 * default collection before going on; lookup skips that test and looks at the lock state of each
 * item it finds. GLib results go straight into owning pointers, and errors leave as
 * SecretStoreUnavailable through fail.
 */
#include "store/libsecret_store.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <libsecret/secret.h>


namespace terrace {

namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in matching along with the attributes, so
// renaming the schema or an attribute would leave items already stored impossible to find.
const SecretSchema kSchema = {
    .name = "com.terrace.app.Config",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}},
    .reserved = 0,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
};

// unique_ptr does not run its deleter on a null pointer, so a call that returned NULL needs no
// extra test here or in the deleters below.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Frees the list nodes and drops the reference held on each item. An empty search result is a NULL
// list, for which nothing runs.
struct ItemListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// A cancellable that a watchdog thread cancels once the time is up; libsecret's synchronous calls
// then return at once with a cancellation error.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout) : m_cancellable(g_cancellable_new())
    {
        // Started in the body, when the mutex, the condition variable and m_finished already
        // exist. The thread keeps `this`, so the object must stay at its address; the deleted copy
        // operations also rule out moving.
        m_watchdog = std::thread([this, timeout] {
            std::unique_lock lock(m_mutex);
            // The predicate copes with spurious wake-ups and with a destructor that ran before the
            // wait began. The result is false only when the time is up and m_finished is still
            // unset.
            if (!m_done.wait_for(lock, timeout, [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable.get());
        });
    }
    ~Deadline()
    {
        {
            // Setting the flag under the mutex keeps the change from slipping in between the
            // watchdog's test of it and its going to sleep, where the notification would be lost.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        // Without this wake-up the join would last for the rest of the timeout: a call done after
        // 20 ms of 10000 ms would hold its caller for some 9980 ms more.
        m_done.notify_all();
        m_watchdog.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* get() const { return m_cancellable.get(); }

private:
    ObjectPtr<GCancellable> m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watchdog;
};

// Takes ownership of `raw`, which may be null. The timeout serves only the message: 10 s reads as
// "within 10000 ms".
[[noreturn]] void fail(GError* raw, std::chrono::milliseconds timeout)
{
    // Owned before anything throws, so unwinding frees the error; the exception has its own copy
    // of the text by then.
    ErrorPtr error(raw);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        throw SecretStoreUnavailable("Secret Service did not answer within " + std::to_string(timeout.count())
                                     + " ms");
    }
    throw SecretStoreUnavailable(error ? error->message : "unknown Secret Service failure");
}

AttributesPtr attributes_for(const std::string& application, const std::string& key)
{
    // The final nullptr ends the variadic name and value pairs; libsecret reads arguments until it
    // meets it.
    return AttributesPtr(
        secret_attributes_build(&kSchema, "application", application.c_str(), "key", key.c_str(), nullptr));
}

// Opens a connection of its own rather than the process-wide default service, so that a service
// restarted (or a bus address changed) since the last call is picked up.
ObjectPtr<SecretService> open_service(const Deadline& deadline, std::chrono::milliseconds timeout)
{
    // GLib expects an error location to be null before the call, and the later tests of `error`
    // rely on that too.
    GError* error = nullptr;
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                                      deadline.get(), &error);
    if (!service)
        fail(error, timeout);
    return ObjectPtr<SecretService>(service);
}

// Writing and removing items happen in the default collection; when it is missing or locked,
// libsecret would ask the user through a prompt, which this program never waits for.
void require_unlocked_default(SecretService* service, const Deadline& deadline, std::chrono::milliseconds timeout)
{
    GError* error = nullptr;
    // A null collection has two meanings: with an error the call failed, without one no collection
    // carries the default alias. That is why the error is tested first.
    ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.get(), &error));
    if (error)
        fail(error, timeout);
    if (!collection)
        throw SecretStoreUnavailable("the Secret Service has no default collection");
    if (secret_collection_get_locked(collection.get()))
        throw SecretStoreUnavailable("the default collection of the Secret Service is locked");
}

} // namespace

std::shared_ptr<SecretStore> make_system_secret_store() { return std::make_shared<LibsecretStore>(); }

// Contacts nothing, so a store can be built while no service is running; the first call finds out.
LibsecretStore::LibsecretStore(std::chrono::milliseconds timeout, std::string application)
    : m_timeout(timeout), m_application(std::move(application))
{
}

void LibsecretStore::check_usable()
{
    Deadline deadline(m_timeout);
    auto service = open_service(deadline, m_timeout);
    require_unlocked_default(service.get(), deadline, m_timeout);
}

// Searches every collection, so an unlocked item elsewhere is found even while the default
// collection is locked.
std::optional<std::string> LibsecretStore::lookup(const std::string& key)
{
    Deadline deadline(m_timeout);
    auto service = open_service(deadline, m_timeout);
    auto attributes = attributes_for(m_application, key);
    // Without SECRET_SEARCH_UNLOCK the search never prompts; secrets are loaded for unlocked items.
    GError* error = nullptr;
    // SECRET_SEARCH_ALL asks for all matches instead of one, which lets the loop pass over a
    // locked item and go on to an unlocked one.
    ItemListPtr items(secret_service_search_sync(service.get(), &kSchema, attributes.get(),
                                                 static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                                 deadline.get(), &error));
    if (error)
        fail(error, m_timeout);
    // Separates "locked" from "absent". One locked and one readable match give the readable value;
    // a single locked match throws; no match gives nullopt, so a caller does not take a locked
    // secret for a missing one.
    bool saw_locked = false;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            saw_locked = true;
            continue;
        }
        ValuePtr value(secret_item_get_secret(item));
        if (!value)
            continue;
        gsize length = 0;
        // The bytes belong to `value` and go away with it, so they are copied out. The explicit
        // length keeps embedded NUL bytes.
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::string(bytes, length);
    }
    if (saw_locked)
        throw SecretStoreUnavailable("the Secret Service item is locked");
    return std::nullopt;
}

void LibsecretStore::store(const std::string& key, const std::string& value)
{
    Deadline deadline(m_timeout);
    auto service = open_service(deadline, m_timeout);
    require_unlocked_default(service.get(), deadline, m_timeout);
    auto attributes = attributes_for(m_application, key);
    // The size is passed because a negative length would make libsecret stop at the first NUL
    // byte.
    ValuePtr secret(secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    // The label is only for people browsing their keyring; searches go by schema and attributes.
    const std::string label = std::string("看台 Terrace: ") + key;
    GError* error = nullptr;
    // An item with the same attributes in the collection is updated, so storing a key twice leaves
    // one item. FALSE is always a failure here, unlike in clear.
    if (!secret_service_store_sync(service.get(), &kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   secret.get(), deadline.get(), &error))
        fail(error, m_timeout);
}

void LibsecretStore::clear(const std::string& key)
{
    Deadline deadline(m_timeout);
    auto service = open_service(deadline, m_timeout);
    require_unlocked_default(service.get(), deadline, m_timeout);
    auto attributes = attributes_for(m_application, key);
    GError* error = nullptr;
    // FALSE without an error means that no item matched, which is what clearing wants anyway.
    if (!secret_service_clear_sync(service.get(), &kSchema, attributes.get(), deadline.get(), &error) && error)
        fail(error, m_timeout);
}

} // namespace terrace
