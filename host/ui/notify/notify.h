// A desktop notification (org.freedesktop.Notifications, through libnotify) where the user's
// session has a message bus: DBUS_SESSION_BUS_ADDRESS names one, or the runtime directory
// holds its socket. Without one nothing is tried, so a machine without a desktop stays
// silent; a bus without a notification server refuses the call, and that is no failure
// either.
#pragma once

#include <string>

// Whether a session bus is there to ask.
bool notify_bus_named();
// Shows title and body; true when the server took it. It waits for the server's answer, so
// a front end calls it off its own thread (notify_in_background).
bool notify_show(const std::string& title, const std::string& body);
// The same on a thread of its own, without waiting.
void notify_in_background(const std::string& title, const std::string& body);
