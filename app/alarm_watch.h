// Telling that the Clock's alarm rang, from what the OS sees: the clock rings the bell five
// times in a row at a tick in its alarm minute while the alarm is on. The watch counts the
// bells of that minute and tells once a minute, at the fifth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/dos/dos_host.h"

class app_alarm_watch {
 public:
  // rang gets the alarm time as the Clock shows it ("7:30 pm").
  app_alarm_watch(dos_host& dos, std::function<void(const std::string&)> rang)
      : dos_(dos), rang_(std::move(rang)) {}
  // Each bell of the OS.
  void bell();

 private:
  dos_host& dos_;
  std::function<void(const std::string&)> rang_;
  int64_t minute_ = -1;  // the alarm minute being counted, as minutes since 1980
  int bells_ = 0;
};

// "7:30 pm" for hour 19 and minute 30, as the Clock shows a time.
std::string app_alarm_text(int hour, int minute);
