/*
 * Tells whether a session bus can be found from the environment, and shows a notification through
 * libnotify if so. The background call checks for the bus first, so that no thread starts in vain,
 * and the blocking call checks again for itself. One lock is held from libnotify's set-up until
 * the answer is in, so notifications go out one at a time.
 */
#include "host/ui/notify/notify.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

std::mutex notify_lock;  // libnotify's state is one for the process

}  // namespace

bool notify_bus_named() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != 0) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == 0) return false;
  struct stat st;
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool notify_show(const std::string& title, const std::string& body) {
  if (!notify_bus_named()) return false;
  std::lock_guard<std::mutex> hold(notify_lock);
  if (!notify_is_initted() && !notify_init("desktrio")) return false;
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  if (n == nullptr) return false;
  notify_notification_set_urgency(n, NOTIFY_URGENCY_CRITICAL);
  GError* error = nullptr;
  bool shown = notify_notification_show(n, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(G_OBJECT(n));
  return shown;
}

void notify_in_background(const std::string& title, const std::string& body) {
  if (!notify_bus_named()) return;
  // The strings are captured by value, since the detached thread may outlive the caller's.
  std::thread([title, body] { notify_show(title, body); }).detach();
}
