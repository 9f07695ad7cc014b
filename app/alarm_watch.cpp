/*
 * Counts bell calls within one minute of the DOS clock and reports the alarm at the fifth.
 */
#include "app/alarm_watch.h"

#include <cstdio>

#include "clock/clock.h"

std::string app_alarm_text(int hour, int minute) {
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d %s", h12, minute % 60, hour < 12 ? "am" : "pm");
  return text;
}

void app_alarm_watch::bell() {
  if (clk_alarm_on == 0) return;
  dos_time t = dos_.time();
  if (t.hour != clk_alarm_hour || t.minute != clk_alarm_minute) return;
  dos_date d = dos_.date();
  // A key that differs for each calendar minute, not a true count: month and day get 13 and 32
  // places.
  int64_t minute =
      ((static_cast<int64_t>(d.year) * 13 + d.month) * 32 + d.day) * 1440 + t.hour * 60 + t.minute;
  if (minute != minute_) {
    minute_ = minute;
    bells_ = 0;
  }
  if (++bells_ == 5 && rang_) rang_(app_alarm_text(t.hour, t.minute));
}
