// Setting the clock: choosing a field, typing its value as two digits, am and pm, the mode
// switch and the alarm switch. Everything the user does in the clock's window arrives in
// clk_input, as a typed character or as the index of a clicked object.
//
// A field takes two digits. The first is kept in the tens place of the field's buffer, not
// drawn; the second completes the value, which goes to the OS at once (or to the alarm
// words in alarm mode). A refused value rings the bell once and leaves the field showing
// the typed first digit until it is next refreshed.
#include "clock/clock.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

// The value of the kept first digit and the second; a blank tens digit makes it negative.
int16_t two_digit_value(int16_t digit, const char* buffer) {
  return static_cast<int16_t>((buffer[0] - '0') * 10 + digit);
}

using setter = int16_t (*)(int16_t digit, char* buffer);

struct field_entry {
  int16_t obj;
  int16_t buffer;
  setter set;
};

// clang-format off
constexpr field_entry fields[] = {
  {clk_obj_hour,   clk_buf_hour,   clk_set_hour},
  {clk_obj_minute, clk_buf_minute, clk_set_minute},
  {clk_obj_month,  clk_buf_month,  clk_set_month},
  {clk_obj_day,    clk_buf_day,    clk_set_day},
  {clk_obj_year,   clk_buf_year,   clk_set_year},
};
// clang-format on

const field_entry* find_field(int16_t obj) {
  for (const field_entry& f : fields) {
    if (f.obj == obj) return &f;
  }
  return nullptr;
}

void switch_mode() {
  xol_object& mode = clock_tree[clk_obj_mode];
  mode.spec = mode.spec == clk_time_look ? clk_alarm_look : clk_time_look;
  clk_redraw(clk_obj_mode);
  clk_show_hour();
  clk_show_minute();
  clk_show_ampm();
}

// In colour the switch's colour shows the alarm's state; with fewer planes it is drawn
// disabled while the alarm is off.
void switch_alarm() {
  xol_object& sw = clock_tree[clk_obj_alarm];
  if (screen_planes >= 3) {
    if (sw.spec == look_word(11, 0, 0x1270)) {
      clk_alarm_on = 0;
      sw.spec = clk_with_colour(static_cast<uint32_t>(sw.spec), 0x1170);
    } else {
      clk_alarm_on = 1;
      sw.spec = clk_with_colour(static_cast<uint32_t>(sw.spec), 0x1270);
    }
  } else if (clk_alarm_on == 0) {
    clk_alarm_on = 1;
    sw.state = 0;
  } else {
    clk_alarm_on = 0;
    sw.state = state_disabled;
  }
  clk_redraw(clk_obj_alarm);
}

void type_digit(int16_t digit) {
  // No field has been chosen since start-up: the digit has nowhere to go. It is refused as
  // a value out of range would be, with one bell, and nothing else changes; a field chosen
  // afterwards starts from its first digit.
  if (clk_field == 0) {
    os_beep();
    return;
  }
  int16_t r = clk_enter_digit(clk_field, digit);
  if (r == 0) return;
  clk_set_state(clk_field, 0);
  if (r == 1) {
    clk_show_field(clk_field);
  } else {
    os_beep();
  }
}

}  // namespace

int16_t clk_input(int16_t code) {
  if (code >= '0' && code <= '9') {
    type_digit(static_cast<int16_t>(code - '0'));
    return 0;
  }
  switch (code) {
    case clk_obj_hour:
    case clk_obj_minute:
    case clk_obj_month:
    case clk_obj_day:
    case clk_obj_year:
      clk_select(code);
      clk_field = code;
      break;
    case clk_obj_ampm:
      clk_flip_ampm();
      break;
    case clk_obj_mode:
      switch_mode();
      break;
    case clk_obj_alarm:
      switch_alarm();
      break;
    default:
      break;
  }
  return 0;
}

// Sets an object's state and redraws it, clipped to the whole panel.
void clk_set_state(int16_t obj, uint16_t state) {
  const xol_object& root = clock_tree[0];
  const xol_object& o = clock_tree[obj];
  xol_set_state(clock_tree, obj, 0, static_cast<int16_t>(root.x + o.x),
                static_cast<int16_t>(root.y + o.y), root.w, root.h, static_cast<int16_t>(state), 1);
}

// Shows the field chosen. A field still selected from before is deselected, and its kept
// first digit is dropped; choosing the same field again after the shell has deselected it
// keeps the digit.
void clk_select(int16_t field) {
  for (int16_t obj = 0; obj < clock_objects; obj++) {
    if (clock_tree[obj].state != state_selected) continue;
    clk_set_state(obj, 0);
    clk_digit_phase = 0;
  }
  clk_set_state(field, state_selected);
}

// 0: the first digit is kept; 1: the pair was taken; -1: refused.
int16_t clk_enter_digit(int16_t field, int16_t digit) {
  const field_entry* f = find_field(field);
  if (f == nullptr) return -1;
  char* buffer = clk_bufs[f->buffer];
  if (clk_digit_phase == 0) {
    clk_digit_phase = 1;
    buffer[0] = static_cast<char>('0' + digit);
    return 0;
  }
  clk_digit_phase = 0;
  return f->set(digit, buffer) != 0 ? 1 : -1;
}

// 1 to 12, keeping the half of the day: a new hour typed in the afternoon is an afternoon
// hour, and 12 is noon or midnight. Taken once in range, whatever the OS answers.
int16_t clk_set_hour(int16_t digit, char* buffer) {
  int16_t v = two_digit_value(digit, buffer);
  if (v < 1 || v > 12) return 0;
  if (v == 12) v = 0;
  if (clk_alarm_mode()) {
    if (clk_alarm_hour > 11) v = static_cast<int16_t>(v + 12);
    clk_alarm_hour = v;
  } else {
    if (clk_current_hour() > 11) v = static_cast<int16_t>(v + 12);
    os_set_hour(static_cast<uint16_t>(v));
  }
  return 1;
}

int16_t clk_set_minute(int16_t digit, char* buffer) {
  int16_t v = two_digit_value(digit, buffer);
  if (v < 0 || v > 59) return 0;
  if (clk_alarm_mode()) {
    clk_alarm_minute = v;
  } else {
    os_set_minute(static_cast<uint16_t>(v));
  }
  return 1;
}

// The date is the OS's to judge, in alarm mode too.
int16_t clk_set_month(int16_t digit, char* buffer) {
  return os_set_month(static_cast<uint16_t>(two_digit_value(digit, buffer)));
}

int16_t clk_set_day(int16_t digit, char* buffer) {
  return os_set_day(static_cast<uint16_t>(two_digit_value(digit, buffer)));
}

// 83 or less is 2000 and on, 84 and more the 1900s.
int16_t clk_set_year(int16_t digit, char* buffer) {
  return os_set_year(static_cast<uint16_t>(two_digit_value(digit, buffer)));
}

// In time mode the new hour is judged from the am/pm field as shown: if it is stale the
// hour goes out of range and the OS refuses it. The hour field keeps its 12-hour value.
void clk_flip_ampm() {
  if (clk_alarm_mode()) {
    clk_alarm_hour =
        static_cast<int16_t>(clk_alarm_hour < 12 ? clk_alarm_hour + 12 : clk_alarm_hour - 12);
  } else {
    int16_t h = clk_current_hour();
    h = static_cast<int16_t>(clk_bufs[clk_buf_ampm][0] == 'a' ? h + 12 : h - 12);
    os_set_hour(static_cast<uint16_t>(h));
  }
  clk_show_ampm();
}
