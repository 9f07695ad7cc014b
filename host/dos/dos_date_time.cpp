// The DOS date and time: the local time plus an offset that setting either changes.
#include "host/dos/dos_host.h"

namespace {

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

}  // namespace

int64_t dos_host::dos_now_us() { return clock_.local_us() + offset_us_; }

dos_date dos_host::date() {
  clock_fields f = clock_split(dos_now_us());
  return {f.year, f.month, f.day, f.weekday};
}

dos_time dos_host::time() {
  clock_fields f = clock_split(dos_now_us());
  return {f.hour, f.minute, f.second, f.hundredths};
}

bool dos_host::set_date(int year, int month, int day) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12) return false;
  if (day < 1 || day > days_in_month(year, month)) return false;
  int64_t now = dos_now_us();
  int64_t time_of_day = now - clock_day_start_us(now);
  int64_t wanted = clock_local_us(year, month, day, 0, 0, 0) + time_of_day;
  offset_us_ += wanted - now;
  return true;
}

bool dos_host::set_time(int hour, int minute, int second, int hundredths) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  if (second < 0 || second > 59 || hundredths < 0 || hundredths > 99) return false;
  int64_t now = dos_now_us();
  int64_t midnight = clock_day_start_us(now);
  int64_t wanted =
      midnight + ((hour * 60LL + minute) * 60 + second) * 1000000 + hundredths * 10000LL;
  offset_us_ += wanted - now;
  return true;
}

// 2Ah: CX year, DH month, DL day, AL day of the week (0 = Sunday).
void dos_host::get_date(cpu_regs& r) {
  dos_date d = date();
  r.cx = static_cast<uint16_t>(d.year);
  r.dx = reg_make(static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day));
  reg_set_lo(r.ax, static_cast<uint8_t>(d.weekday));
}

// 2Bh: CX year, DH month, DL day; AL 0 when taken, 0xFF when refused.
void dos_host::set_date(cpu_regs& r) {
  bool taken = set_date(r.cx, reg_hi(r.dx), reg_lo(r.dx));
  reg_set_lo(r.ax, taken ? 0x00 : 0xFF);
}

// 2Ch: CH hour, CL minute, DH seconds, DL hundredths.
void dos_host::get_time(cpu_regs& r) {
  dos_time t = time();
  r.cx = reg_make(static_cast<uint8_t>(t.hour), static_cast<uint8_t>(t.minute));
  r.dx = reg_make(static_cast<uint8_t>(t.second), static_cast<uint8_t>(t.hundredths));
}

// 2Dh: CH hour, CL minute, DH seconds, DL hundredths; AL 0 when taken, 0xFF when refused.
void dos_host::set_time(cpu_regs& r) {
  bool taken = set_time(reg_hi(r.cx), reg_lo(r.cx), reg_hi(r.dx), reg_lo(r.dx));
  reg_set_lo(r.ax, taken ? 0x00 : 0xFF);
}
