// The notification against a private session bus that the test starts (dbus-daemon), with
// dbus-monitor reading what goes over it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/ui/notify/notify.h"
#include "host/ui/sdl/tests/ui_process.h"

namespace {

// A notification server of the test's own on the private bus: it answers what libnotify
// asks (the server's information, then Notify) on a thread with its own main loop.
const char* const server_xml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='Notify'><arg type='s'/><arg type='u'/><arg type='s'/><arg type='s'/>"
    "<arg type='s'/><arg type='as'/><arg type='a{sv}'/><arg type='i'/>"
    "<arg type='u' direction='out'/></method>"
    "</interface></node>";

// Handles each method call on the registered object. It runs on the fake server's thread, from the
// main loop iterated there.
void answer(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant*, GDBusMethodInvocation* call, gpointer) {
  std::string m = method;
  if (m == "GetServerInformation") {
    g_dbus_method_invocation_return_value(call,
                                          g_variant_new("(ssss)", "test", "desktrio", "1", "1.2"));
  } else if (m == "GetCapabilities") {
    // The empty array needs its type spelled out, as the parser cannot infer one from no elements.
    g_dbus_method_invocation_return_value(call, g_variant_new_parsed("(@as [],)"));
  } else {
    // What is left is Notify, whose reply is the notification's id; it is 1 each time.
    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
  }
}

// Owns a thread that holds its own bus connection and serves until destruction. A test must wait
// for ready before it calls the server.
class fake_server {
 public:
  explicit fake_server(const std::string& address) {
    thread_ = std::thread([this, address] {
      GMainContext* context = g_main_context_new();
      // GDBus delivers an object's calls to the context that is the thread's default when the
      // object is registered, so this comes before the connection and the registration. Otherwise
      // the loop below would never see them.
      g_main_context_push_thread_default(context);
      GError* error = nullptr;
      GDBusConnection* c = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      if (c != nullptr) {
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(server_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {answer, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so whoever finds the name also
        // finds something that answers.
        g_dbus_connection_register_object(c, "/org/freedesktop/Notifications", info->interfaces[0],
                                          &vtable, nullptr, nullptr, nullptr);
        GVariant* r = g_dbus_connection_call_sync(
            c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (r != nullptr) {
          g_variant_unref(r);
          // Set only once the bus has replied to the name request; with no reply it stays false
          // and the test's wait runs out.
          ready = true;
        }
        while (!stop) g_main_context_iteration(context, FALSE), g_usleep(2000);
        g_dbus_node_info_unref(info);
        g_object_unref(c);
      }
      if (error != nullptr) g_error_free(error);
      g_main_context_pop_thread_default(context);
      g_main_context_unref(context);
      // A failed connection also counts as ready, so the test goes on at once and fails at
      // notify_show instead of waiting out the poll.
      ready = ready || c == nullptr;
    });
  }
  ~fake_server() {
    // The loop looks at stop between iterations, so it must be set before the join, or the join
    // would never return.
    stop = true;
    thread_.join();
  }
  // Written on one thread and read on the other, hence atomic.
  std::atomic<bool> ready{false}, stop{false};

 private:
  std::thread thread_;
};

TEST(Notify, TheAlarmGoesToTheSessionBusAsANotifyCall) {
  std::string dir = ui_temp_dir();
  ASSERT_FALSE(dir.empty());
  const std::string address = "unix:path=" + dir + "/bus";
  ui_child bus({"dbus-daemon", "--session", "--nofork", "--address=" + address}, {}, dir,
               dir + "/daemon.log");
  ASSERT_TRUE(bus.started());
  // A started process is not yet a listening bus, so a harmless GetId call is repeated until one
  // succeeds.
  ASSERT_TRUE(ui_poll(
      [&] {
        return ui_run({"dbus-send", "--bus=" + address, "--print-reply",
                       "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetId"},
                      {})
                   .code == 0;
      },
      30000))
      << "the bus came up";
  ui_child monitor(
      {"dbus-monitor", "--address", address, "interface='org.freedesktop.Notifications'"}, {}, dir,
      dir + "/monitor.log");
  ASSERT_TRUE(monitor.started());
  // The monitor must be connected before the notification goes out, or it could miss the call;
  // NameAcquired in its log is the sign of that.
  ASSERT_TRUE(ui_poll(
      [&] { return ui_read_file(dir + "/monitor.log").find("NameAcquired") != std::string::npos; },
      30000));

  fake_server server(address);
  ASSERT_TRUE(ui_poll([&] { return server.ready.load(); }, 30000));
  // Set only now, in the test's own process, so that libnotify connects to the private bus and not
  // to the user's.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  EXPECT_TRUE(notify_bus_named());
  EXPECT_TRUE(notify_show("Alarm", "7:30 pm"));
  // The monitor writes its log in a process of its own and may lag behind notify_show, so the log
  // is read again until the member and both strings are there.
  bool seen = ui_poll(
      [&] {
        std::string said = ui_read_file(dir + "/monitor.log");
        return said.find("member=Notify") != std::string::npos &&
               said.find("string \"Alarm\"") != std::string::npos &&
               said.find("string \"7:30 pm\"") != std::string::npos;
      },
      30000);
  EXPECT_TRUE(seen) << ui_read_file(dir + "/monitor.log");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  monitor.stop();
  bus.stop();
  // After a failure the directory stays, with the logs of the daemon and the monitor to look into.
  if (!HasFailure()) ui_run({"rm", "-rf", dir}, {});
}

TEST(Notify, WithoutASessionBusNothingIsTried) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Both ways to a bus have to be closed: with the address unset, the runtime directory is tried
  // next, and a real one could hold the user's socket.
  setenv("XDG_RUNTIME_DIR", "/nonexistent-desktrio", 1);
  EXPECT_FALSE(notify_bus_named());
  EXPECT_FALSE(notify_show("Alarm", "7:30 pm"));
}

}  // namespace
