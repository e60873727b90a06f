// One instance per user across a real session bus: the first claim owns the name and answers
// activation requests, a second claim (another connection, as another process would have) finds
// it owned and brings the first forward, and a released name is free for the next claim.

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "main_loop.h"

namespace terrace {
namespace {

using testing::spin_until;

bool have_session_bus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// A connection of its own, like the one another process would hold.
GDBusConnection* new_connection()
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address)
        return nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                   | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (error)
        g_error_free(error);
    return bus;
}

// Unique per test run, so that runs sharing a bus never meet.
std::string test_name() { return "com.terrace.test.instance" + std::to_string(getpid()); }

TEST(SingleInstance, ASecondClaimActivatesTheFirstAndAReleasedNameIsFreeAgain)
{
    if (!have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    GDBusConnection* first_bus = new_connection();
    GDBusConnection* second_bus = new_connection();
    GDBusConnection* third_bus = new_connection();
    ASSERT_TRUE(first_bus && second_bus && third_bus);

    auto first = SingleInstance::claim(test_name(), first_bus);
    ASSERT_EQ(first->role(), SingleInstance::Role::Primary) << first->problem();
    int activations = 0;
    first->on_activate([&] { ++activations; });

    auto second = SingleInstance::claim(test_name(), second_bus);
    ASSERT_EQ(second->role(), SingleInstance::Role::Secondary) << second->problem();
    // The owner answers on this thread's main context, so the request waits on another thread.
    std::atomic<int> answered{-1};
    std::thread request([&] { answered = second->activate_owner() ? 1 : 0; });
    EXPECT_TRUE(spin_until([&] { return answered != -1; }));
    request.join();
    EXPECT_EQ(answered, 1) << second->problem();
    EXPECT_EQ(activations, 1);

    first->release();
    auto third = SingleInstance::claim(test_name(), third_bus);
    EXPECT_EQ(third->role(), SingleInstance::Role::Primary) << third->problem();

    for (GDBusConnection* bus : {first_bus, second_bus, third_bus})
        g_object_unref(bus);
}

TEST(SingleInstance, ARequestBeforeTheHandlerIsServedWhenItIsSet)
{
    if (!have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    GDBusConnection* first_bus = new_connection();
    GDBusConnection* second_bus = new_connection();
    ASSERT_TRUE(first_bus && second_bus);
    const std::string name = test_name() + "b";
    auto first = SingleInstance::claim(name, first_bus);
    auto second = SingleInstance::claim(name, second_bus);
    ASSERT_EQ(second->role(), SingleInstance::Role::Secondary);

    std::atomic<int> answered{-1};
    std::thread request([&] { answered = second->activate_owner() ? 1 : 0; });
    EXPECT_TRUE(spin_until([&] { return answered != -1; }));
    request.join();
    EXPECT_EQ(answered, 1);
    int activations = 0;
    first->on_activate([&] { ++activations; });
    EXPECT_EQ(activations, 1);

    for (GDBusConnection* bus : {first_bus, second_bus})
        g_object_unref(bus);
}

// An owner that never answers (its main context is not run while the request waits) is told apart
// from one that cannot be reached at all; the user reads either in Chinese, the bus library's
// words stay in problem().
TEST(SingleInstance, AnOwnerThatDoesNotAnswerIsSaidInChinese)
{
    if (!have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    struct Case {
        const char* what;
        bool owner_leaves;
        const char* text;
    };
    const Case cases[] = {
        {"the owner is silent", false, "另一个看台实例正在运行，但在 1 秒内没有响应"},
        {"the owner has gone", true, "另一个看台实例正在运行，但无法与它取得联系"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GDBusConnection* first_bus = new_connection();
        GDBusConnection* second_bus = new_connection();
        ASSERT_TRUE(first_bus && second_bus);
        const std::string name = test_name() + "c" + std::to_string(round++);
        auto first = SingleInstance::claim(name, first_bus);
        auto second = SingleInstance::claim(name, second_bus);
        ASSERT_EQ(second->role(), SingleInstance::Role::Secondary);
        if (c.owner_leaves)
            first->release();
        EXPECT_FALSE(second->activate_owner(std::chrono::milliseconds(1000)));
        EXPECT_EQ(second->unanswered_text(), c.text);
        EXPECT_NE(second->problem(), "");
        for (GDBusConnection* bus : {first_bus, second_bus})
            g_object_unref(bus);
    }
    // The wait a real second start uses is the one its text names.
    EXPECT_EQ(SingleInstance::kActivateTimeout, std::chrono::seconds(30));
}

} // namespace
} // namespace terrace
