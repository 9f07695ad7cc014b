// The clock's display: the six field refreshers, each asking the OS for its own value, the
// tick that follows each whole minute, and the alarm's bells.
#include "clock/clock.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "shell/util.h"
#include "spooler/spooler.h"

namespace {

uint8_t current_minute() { return reg_lo(os_get_hour_minute()); }

}  // namespace

uint8_t clk_current_hour() { return reg_hi(os_get_hour_minute()); }

// buffer[0..1] = the value's two decimal digits; without leading_zero a tens digit of 0
// shows as a blank. The terminator stays.
void clk_two_digits(uint16_t value, int16_t leading_zero, char* buffer) {
  buffer[0] = static_cast<char>('0' + value / 10);
  buffer[1] = static_cast<char>('0' + value % 10);
  if (leading_zero == 0 && buffer[0] == '0') buffer[0] = ' ';
}

// The hour in 12-hour form: 0 shows as 12, 13 to 23 as 1 to 11.
void clk_show_hour() {
  uint16_t hour = clk_alarm_mode() ? static_cast<uint16_t>(clk_alarm_hour) : clk_current_hour();
  if (hour == 0) {
    hour = 12;
  } else if (hour > 12) {
    hour = static_cast<uint16_t>(hour - 12);
  }
  clk_two_digits(hour, 0, clk_bufs[clk_buf_hour]);
  clk_redraw(clk_obj_hour);
}

void clk_show_minute() {
  uint16_t minute = clk_alarm_mode() ? static_cast<uint16_t>(clk_alarm_minute) : current_minute();
  clk_two_digits(minute, 1, clk_bufs[clk_buf_minute]);
  clk_redraw(clk_obj_minute);
}

void clk_show_ampm() {
  int16_t hour = clk_alarm_mode() ? clk_alarm_hour : clk_current_hour();
  clk_bufs[clk_buf_ampm][0] = hour <= 11 ? 'a' : 'p';
  clk_bufs[clk_buf_ampm][1] = 'm';
  clk_redraw(clk_obj_ampm);
}

void clk_show_month() {
  clk_two_digits(reg_hi(os_get_month_day()), 0, clk_bufs[clk_buf_month]);
  clk_redraw(clk_obj_month);
}

void clk_show_day() {
  clk_two_digits(reg_lo(os_get_month_day()), 0, clk_bufs[clk_buf_day]);
  clk_redraw(clk_obj_day);
}

void clk_show_year() {
  uint16_t year = static_cast<uint16_t>(os_get_year() - 1900);
  clk_two_digits(year % 100, 1, clk_bufs[clk_buf_year]);
  clk_redraw(clk_obj_year);
}

// Refreshes the six fields: the time and the date as they are now, or the alarm's setting.
void clk_show_all() {
  clk_show_hour();
  clk_show_minute();
  clk_show_ampm();
  clk_show_month();
  clk_show_day();
  clk_show_year();
}

// Refreshes one of the five settable fields; any other object does nothing.
void clk_show_field(int16_t obj) {
  switch (obj) {
    case clk_obj_hour:
      clk_show_hour();
      break;
    case clk_obj_minute:
      clk_show_minute();
      break;
    case clk_obj_month:
      clk_show_month();
      break;
    case clk_obj_day:
      clk_show_day();
      break;
    case clk_obj_year:
      clk_show_year();
      break;
    default:
      break;
  }
}

// Draws one object inside the window's visible rectangles; nothing while it is closed.
void clk_redraw(int16_t obj) {
  int16_t x, y;
  xol_origin(clock_tree, obj, &x, &y);
  win_redraw(clock_wh, obj, 0, x, y, clock_tree[obj].w, clock_tree[obj].h);
}

// The shell's event timer: 0 while files are queued (the loop spins to print), else the
// milliseconds to the next whole minute, rounded up to a whole second.
int32_t clk_poll_time() {
  if (spool_count != 0) return 0;
  int32_t seconds = reg_hi(os_get_seconds());
  return mul32(60 - seconds, 1000);
}

// An open window in time mode waits half a second and then shows the time and date afresh;
// in alarm mode its fields stay as they are. The alarm is checked whether or not the window
// is open.
void clk_tick() {
  if (clock_wh != 0 && clock_tree[clk_obj_mode].spec == clk_time_look) {
    xol_wait_ms(500, 0);
    clk_show_all();
  }
  if (clk_alarm_on != 0) clk_alarm_check();
}

// Five bells when the time is in the alarm's minute; the alarm stays on.
void clk_alarm_check() {
  uint16_t now = os_get_hour_minute();
  if (reg_lo(now) != clk_alarm_minute || reg_hi(now) != clk_alarm_hour) return;
  for (int i = 0; i < 5; i++) os_beep();
}
