/*
 * Runs the desktop from a script in place of a user: each line is parsed into a command, which
 * becomes keys and clicks, a change to the clock, DOS or the printer, or text and pictures written
 * out. The environment enters through poll while it spins and through wait while it waits. Both
 * first deal with a sleep, wait or drain still under way, kept in three flags, and only then let
 * run_lines read on. A line that makes input hands control back, and no further line is read until
 * that input has been taken. The end of the script or the first error sets finished_, after which
 * neither entry does anything more.
 */
#include "host/ui/headless/headless.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "host/ui/headless/show.h"
#include "host/xol/env_png.h"
#include "host/xol/env_text.h"

namespace {

constexpr uint16_t left_shift = 0x02;
constexpr uint16_t ctrl = 0x04;
// Scan code in the high byte, control character in the low one: C is the third letter, so 03h, and
// V the twenty-second, so 16h.
constexpr uint16_t ctrl_c = 0x2E03, ctrl_v = 0x2F16;  // the key words of Ctrl+C and Ctrl+V

// A script can set only these four states; printer_line::failed has no word here. A value outside
// the enumeration falls through to ready.
printer_line line_for(script_printer p) {
  switch (p) {
    case script_printer::ready:
      return printer_line::ready;
    case script_printer::busy:
      return printer_line::busy;
    case script_printer::offline:
      return printer_line::not_selected;
    case script_printer::timeout:
      return printer_line::timeout;
  }
  return printer_line::ready;
}

std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// Finds an object's centre by adding the origins of its ancestors to its own. A 40 by 16 object at
// 10,20 in a root at 100,50 gives 100+10+20 = 130 and 50+20+8 = 78. *x and *y are written only
// when it returns true.
bool headless_object_centre(const xol_object* tree, int objects, int obj, int* x, int* y) {
  if (tree == nullptr || obj < 0 || obj >= objects) return false;
  int ox = tree[obj].x, oy = tree[obj].y;
  // Up through the parents: the last child's next is its parent. A malformed chain ends the
  // walk after as many steps as the tree has objects.
  int at = obj;
  for (int steps = 0; at != 0 && steps < objects; steps++) {
    int next = tree[at].next;
    if (next < 0 || next >= objects) return false;
    // Only a parent's origin counts. When at is not the tail of next, next is merely a sibling on
    // the way to the parent, and adding its position would shift the result.
    if (tree[next].tail == at) {
      ox += tree[next].x;
      oy += tree[next].y;
    }
    at = next;
  }
  // The walk ran out of steps before it came to the root, so the sums are worth nothing.
  if (at != 0) return false;
  *x = ox + tree[obj].w / 2;
  *y = oy + tree[obj].h / 2;
  return true;
}

headless_frontend::headless_frontend(headless_hosts hosts, std::istream& script,
                                     std::string script_name, std::ostream& out)
    : h_(hosts), script_(script), script_name_(std::move(script_name)), out_(out) {
  // Holds the clock's waits at the present moment; a wait line moves the bound on.
  h_.clock.set_wait_bound_us(h_.clock.now_us());
}

// Ends the run with a message such as "name:12: text". Output is flushed first, so what the script
// has shown so far comes before the error. It returns false so that wait and run_lines can pass it
// straight on.
bool headless_frontend::bad(const std::string& message) {
  finished_ = true;
  std::string full = script_name_ + ":" + std::to_string(line_no_) + ": " + message;
  out_.flush();
  if (fail_) {
    fail_(full);
  } else {
    std::cerr << full << "\n";
  }
  return false;
}

bool headless_frontend::finish(env_core& core) {
  finished_ = true;
  out_.flush();
  core.input_quit();
  return false;
}

// Sleeps in real time for one slice of at most most_us, and returns true if it slept at all. The
// call that finds no time left clears sleeping_. What is left is worked out anew from the
// monotonic clock each time, so a nanosleep cut short by a signal does no harm.
bool headless_frontend::nap(int64_t most_us) {
  int64_t left = sleep_until_real_us_ - clock_monotonic_us();
  if (left <= 0) {
    sleeping_ = false;
    return false;
  }
  int64_t us = std::min(left, most_us);
  // Split because tv_nsec must stay below one second: 5000 us becomes 0 s and 5000000 ns.
  timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>((us % 1000000) * 1000)};
  nanosleep(&ts, nullptr);
  return true;
}

void headless_frontend::end_drain(env_core& core) {
  draining_ = false;
  core.set_spin_poll_passes(1);
}

// A printer that is not ready also ends the drain. The queue could not empty, and the line that
// makes the printer ready again may come later in the script, so waiting on would only reach the
// pass limit.
bool headless_frontend::drained() const {
  return h_.tools.queued() == 0 || h_.printer.line() != printer_line::ready;
}

void headless_frontend::poll(env_core& core) {
  if (finished_) return;
  if (sleeping_ && nap(1000)) return;
  if (waiting_) {
    int64_t now = h_.clock.now_us();
    if (now < wait_until_us_) {
      // Virtual time moves on by one small step per pass, so the programs get their turns in
      // between. The minimum keeps the last step from going beyond wait_until_us_.
      h_.clock.advance_us(std::min(spin_pass_us, wait_until_us_ - now));
      return;
    }
    waiting_ = false;
  }
  if (draining_) {
    if (!drained()) {
      // Counted in passes, not in looks: during a drain this is reached once in drain_poll_passes
      // passes, so each look adds that many towards the limit.
      drain_passes_ += drain_poll_passes;
      if (drain_passes_ > drain_pass_limit) bad("drain: the print queue never emptied");
      return;
    }
    end_drain(core);
  }
  // The result can be dropped: whenever it is false, bad or finish has already set finished_.
  run_lines(core);
}

// Returns false once the script has ended or failed, and true when the caller should look for
// input, messages or time that has come. It goes round again only when run_lines has just begun a
// wait, sleep or drain.
bool headless_frontend::wait(env_core& core, int64_t deadline_us) {
  if (finished_) return false;
  for (;;) {
    // Each nap ends the wait, so that what other programs posted meanwhile is taken.
    if (sleeping_ && nap(5000)) return true;
    if (waiting_) {
      int64_t now = h_.clock.now_us();
      if (now < wait_until_us_) {
        // The caller's own deadline may come first. waiting_ then stays set, and a later call
        // waits for the rest.
        h_.clock.wait_until_us(std::min(deadline_us, wait_until_us_));
        return true;
      }
      waiting_ = false;
    }
    if (draining_) {
      // The accessory prints only while it spins; here it waits, so nothing more will print.
      end_drain(core);
      // The drain was ended before this check, so the environment is back to polling on every pass
      // even when the script fails here.
      if (!drained()) return bad("drain: nothing can print while a menu or a dialog is open");
    }
    if (!run_lines(core)) return false;
    if (!waiting_ && !draining_ && !sleeping_) return true;
  }
}

bool headless_frontend::run_lines(env_core& core) {
  // The next line runs once the input the last one made has been taken (a menu's two clicks
  // both, so that what they open is there for it).
  if (core.raw_input_pending() > 0) return true;
  for (;;) {
    std::string line;
    // Cleared so that an unreadable script is not blamed on an error left by some earlier call.
    errno = 0;
    script_line got = script_read_line(script_, line);
    if (got == script_line::end) return finish(core);
    // Counted before any check that can fail, so the message names the line at fault. Lines
    // without a command count too.
    line_no_++;
    if (got == script_line::unreadable) {
      return bad(std::string("cannot read the script") + (errno != 0 ? ": " : "") +
                 (errno != 0 ? std::strerror(errno) : ""));
    }
    if (got == script_line::too_long) {
      return bad("the line is longer than " + std::to_string(script_line_max) + " bytes");
    }
    script_command cmd;
    std::string error;
    if (!script_parse(line, cmd, error)) return bad(error);
    if (cmd.op == script_op::none) continue;
    switch (execute(cmd)) {
      case step::stop:
        return false;
      case step::yield:
        return true;
      case step::next:
        // A command that makes no input lets the next line run in the same turn, unless it began
        // something that takes time.
        if (waiting_ || draining_ || sleeping_) return true;
        break;
    }
  }
}

// Carries out one command. yield means input or a message was made and the environment must have
// its turn, next means the following line may run at once, and stop is returned only after bad has
// reported why.
headless_frontend::step headless_frontend::execute(const script_command& cmd) {
  env_core& core = h_.core;
  const env_rect screen = core.screen().bounds();
  auto on_screen = [&](int x, int y) { return screen.contains(x, y); };
  auto off_screen = [&](int x, int y) {
    bad("the point " + std::to_string(x) + " " + std::to_string(y) + " is off the screen (" +
        std::to_string(screen.w) + " x " + std::to_string(screen.h) + ")");
    return step::stop;
  };

  switch (cmd.op) {
    case script_op::none:
      return step::next;
    case script_op::menu:
      if (!core.choose_menu(cmd.text)) {
        bad("no menu has an entry " + script_quote(cmd.text));
        return step::stop;
      }
      return step::yield;
    case script_op::type:
      // All the keys go in at once; run_lines then reads nothing until they have been taken.
      for (char c : cmd.text) core.input_key(script_key_word(c));
      return step::yield;
    case script_op::key:
      core.input_key(cmd.key, cmd.shift ? left_shift : 0);
      return step::yield;
    case script_op::click_at:
      if (!on_screen(cmd.x1, cmd.y1)) return off_screen(cmd.x1, cmd.y1);
      core.feed_click(cmd.x1, cmd.y1, cmd.shift ? left_shift : 0);
      return step::yield;
    case script_op::click_object:
      return click_object(cmd);
    case script_op::click_dialog:
      for (const env_dialog_object& o : core.dialog_objects()) {
        // Compared without the blanks around the object's text, so " OK " answers to OK. The first
        // match is the one clicked.
        if (env_trim(o.text) != cmd.text) continue;
        core.feed_click(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
        return step::yield;
      }
      bad("click dialog: no " + cmd.text + " in a dialog on the screen");
      return step::stop;
    case script_op::drag:
      if (!on_screen(cmd.x1, cmd.y1)) return off_screen(cmd.x1, cmd.y1);
      if (!on_screen(cmd.x2, cmd.y2)) return off_screen(cmd.x2, cmd.y2);
      core.feed_drag(cmd.x1, cmd.y1, cmd.x2, cmd.y2);
      return step::yield;
    case script_op::close: {
      headless_tool t = h_.tools.tool(cmd.tool);
      if (t.handle == 0) {
        bad(std::string("close ") + script_tool_name(cmd.tool) + ": its window is not open");
        return step::stop;
      }
      env_point p = core.close_box_point(t.handle);
      core.feed_click(p.x, p.y);
      return step::yield;
    }
    case script_op::wait:
      waiting_ = true;
      // Milliseconds to microseconds: 250 becomes 250000. The clock's bound has to move along, or
      // its waits would still be held at the old one.
      wait_until_us_ = h_.clock.now_us() + cmd.ms * 1000;
      h_.clock.set_wait_bound_us(wait_until_us_);
      return step::next;
    case script_op::sleep:
      sleeping_ = true;
      // Real time, unlike wait: the virtual clock is not advanced for it, while other programs get
      // time to post something.
      sleep_until_real_us_ = clock_monotonic_us() + cmd.ms * 1000;
      return step::next;
    case script_op::date:
      if (!h_.dos.set_date(cmd.year, cmd.month, cmd.day)) {
        bad("the OS refuses the date " + std::to_string(cmd.year) + "-" + two_digits(cmd.month) +
            "-" + two_digits(cmd.day) + " (it takes 1980-01-01 to 2099-12-31)");
        return step::stop;
      }
      return step::next;
    case script_op::time:
      if (!h_.dos.set_time(cmd.hour, cmd.minute, cmd.second, 0)) {
        bad("the OS refuses the time " + two_digits(cmd.hour) + ":" + two_digits(cmd.minute) + ":" +
            two_digits(cmd.second));
        return step::stop;
      }
      return step::next;
    case script_op::print: {
      // The spooler would print the first 4 GiB of a larger file and take it as printed (a
      // missing file is the spooler's to find).
      std::optional<uint64_t> bytes = h_.dos.file_bytes(cmd.text);
      // bytes is empty when no size could be had, and the request then goes out all the same.
      if (bytes && *bytes > dos_max_file_bytes) {
        bad("print: " + cmd.text + " holds " + std::to_string(*bytes) + " bytes, more than the " +
            std::to_string(dos_max_file_bytes) + " (4 GiB) the spooler can print");
        return step::stop;
      }
      env_message m{msg_print_file,
                    app_id_,
                    0,
                    0,
                    0,
                    0,
                    static_cast<int16_t>(cmd.copies),
                    static_cast<int16_t>(cmd.delete_after ? 1 : 0)};
      // An app_id_ of 0 fails here without a call to post_message. The file name travels beside
      // the message, which itself holds only the copies and the delete flag.
      if (app_id_ == 0 || !core.post_message(app_id_, m, cmd.text)) {
        bad("print: the request could not be sent to the accessory");
        return step::stop;
      }
      return step::yield;
    }
    case script_op::printer:
      if (h_.scripted == nullptr) {
        bad("printer: printer 0 has no test device to set");
        return step::stop;
      }
      h_.scripted->set_state(line_for(cmd.printer));
      return step::next;
    case script_op::copy:
      core.input_key(ctrl_c, ctrl);
      return step::yield;
    case script_op::paste:
      // Set before the key goes in, so the text is already there when the paste is handled.
      clipboard_ = cmd.text;
      core.input_key(ctrl_v, ctrl);
      return step::yield;
    case script_op::drain:
      draining_ = true;
      drain_passes_ = 0;
      // No line is due until the drain ends, and with time standing still the idle hooks
      // find on the passes between looks what they found on the last: the environment looks
      // every drain_poll_passes, and the hooks run on that pass, just before the look.
      core.set_spin_poll_passes(drain_poll_passes);
      return step::next;
    case script_op::show:
      return show(cmd);
    case script_op::snapshot:
      return snapshot(cmd);
  }
  // Reached only by an op outside the enumeration, which is passed over.
  return step::next;
}

headless_frontend::step headless_frontend::click_object(const script_command& cmd) {
  headless_tool t = h_.tools.tool(cmd.tool);
  const char* name = script_tool_name(cmd.tool);
  if (t.handle == 0) {
    bad(std::string("click ") + name + ": its window is not open");
    return step::stop;
  }
  int x, y;
  if (!headless_object_centre(t.tree, t.objects, cmd.object, &x, &y)) {
    bad(std::string("click ") + name + ": it has objects 0 to " + std::to_string(t.objects - 1) +
        ", not " + std::to_string(cmd.object));
    return step::stop;
  }
  // An open window can lie partly beyond the edge, so an object that exists may still have its
  // centre where no click can land.
  if (!h_.core.screen().bounds().contains(x, y)) {
    bad(std::string("click ") + name + " " + std::to_string(cmd.object) + ": it is off the screen");
    return step::stop;
  }
  h_.core.feed_click(x, y, cmd.shift ? left_shift : 0);
  return step::yield;
}

headless_frontend::step headless_frontend::show(const script_command& cmd) {
  switch (cmd.show) {
    case script_show::calc:
      out_ << headless_show_calc(h_.tools.calc());
      break;
    case script_show::clock:
      out_ << headless_show_clock(h_.tools.clock());
      break;
    case script_show::spooler:
      out_ << headless_show_spooler(h_.tools.spooler());
      break;
    case script_show::windows:
      out_ << headless_show_windows(h_.core.windows());
      break;
    case script_show::bells:
      out_ << "bells " << h_.dos.bells() << "\n";
      break;
    case script_show::dialog:
      for (const env_dialog_object& o : h_.core.dialog_objects()) {
        // Objects without text are left out, so with no dialog open nothing is printed at all.
        if (o.text.empty()) continue;
        out_ << "dialog \"" << o.text << "\" " << ((o.state & state_selected) ? "selected" : "-")
             << "\n";
      }
      break;
    case script_show::alarms:
      // The count comes first, then each text in quotes: alarms 2 "one" "two".
      out_ << "alarms " << attentions_.size();
      for (const std::string& a : attentions_) out_ << " \"" << a << '"';
      out_ << "\n";
      break;
    case script_show::clipboard:
      out_ << "clipboard " << '"' << clipboard_ << '"' << "\n";
      break;
    case script_show::printer:
      out_ << "printer " << printer_line_name(h_.printer.line())
           << " bytes=" << h_.printer.accepted() << " shows=\"" << h_.printer.shown() << "\"\n";
      break;
  }
  // Flushed after each show, so a program reading the output sees it before the script goes on.
  out_.flush();
  return step::next;
}

// Writes the whole screen, or the outer rectangle of one tool's window. That part is cut from the
// screen as it stands, so whatever covers the window is in the picture too.
headless_frontend::step headless_frontend::snapshot(const script_command& cmd) {
  h_.core.refresh_status();  // the menu bar as printer 0 is now
  env_rect area = h_.core.screen().bounds();
  if (cmd.has_tool) {
    headless_tool t = h_.tools.tool(cmd.tool);
    bool found = false;
    for (const auto& w : h_.core.windows()) {
      // A closed tool has handle 0, which must not match any window; found then stays false and
      // the script stops.
      if (w.handle == t.handle && t.handle != 0) {
        area = w.outer;
        found = true;
      }
    }
    if (!found) {
      bad(std::string("snapshot ") + script_tool_name(cmd.tool) + ": its window is not open");
      return step::stop;
    }
  }
  if (!env_write_png(h_.core.screen(), area, cmd.text)) {
    bad("snapshot: cannot write " + cmd.text);
    return step::stop;
  }
  return step::next;
}
