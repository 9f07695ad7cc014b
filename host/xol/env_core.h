// The window environment: one core, independent of any front end.
//
// env_core is the front. It holds the parts, each of which owns its state: the screen
// (env_screen), the desk with its applications and menus (env_desk), the event queue with
// the event wait (env_event_queue) and the window stack (env_window_stack). It answers the
// accessory's trap (env_trap, installed as vector 0xEF) by handing each operation to its
// part. What it owns itself is listed at the class. One thread runs the accessory and the
// core; other threads reach the core only through post().
//
// Wiring, in the program:
//   env_core core(clock, config);         // clock: real_clock for people, virtual for scripts
//   core.set_frontend(&frontend);         // SDL, terminal or headless
//   core.set_files(&files);               // the file picker's listing (from the DOS services)
//   core.set_quit_handler([&] { ... });   // "Quit" and a front end's quit: flush and exit
//   core.add_idle_hook([&](int64_t) { port.poll(); }, [&] { return port.next_poll_us(); });
//   core.set_spin_progress([&] { return port.accepted(); });
//   int16_t id = core.register_app("desktrio-print", [&](const env_message& m) { ... });
//   core.install();
//   vectors_install({.xol = env_trap, .dos = ..., .printer = ...});
//   acc_main();
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_desk.h"
#include "host/xol/env_event_queue.h"
#include "host/xol/env_files.h"
#include "host/xol/env_frontend.h"
#include "host/xol/env_geometry.h"
#include "host/xol/env_input.h"
#include "host/xol/env_layout.h"
#include "host/xol/env_op_args.h"
#include "host/xol/env_screen.h"
#include "host/xol/env_spin.h"
#include "host/xol/env_window_stack.h"
#include "platform/abi/messages.h"
#include "platform/abi/records.h"
#include "platform/abi/vectors.h"

struct env_config {
  int width = 640, height = 400;
  int planes = 4;       // 1 with --mono
  bool effects = true;  // outline frames for grow, shrink; off for headless runs
  env_spin_policy spin;
};

struct env_dialog_object {
  int index = 0;
  uint16_t type = 0;
  std::string text;  // "" for objects without one
  env_rect rect;
  uint16_t state = 0;
  uint16_t flags = 0;  // flag_default marks the button Return chooses
};

// What lies over the windows while it shows (the open menu's entries, an alert, the file
// picker): its part of the screen, the corner its contents are laid out from, and how wide
// the shadow is that its area holds along its right and bottom edges.
struct env_overlay {
  env_rect area;
  env_point origin;
  int shadow = 0;
};

class env_modal;
class env_dialog;

// The front: it holds the parts (the screen, the desk, the event queue, the window stack),
// dispatches the trap to them, and answers itself what spans them: the desktop's own input
// (menus, frames, title bars) and its menu actions, the object-tree operations, the modal
// interactions the accessory asks for, the pointer's form, the screen lock and the bell.
// It owns the file picker's listing, the quit request and its handler, the dialog on the
// screen, where the open menu lies, the pointer's form and hiding, the keyboard pointer, the lock
// depth and the count of bells.
class env_core final : private env_desktop_input {
 public:
  explicit env_core(host_clock& clock, env_config config = {});
  ~env_core();
  env_core(const env_core&) = delete;
  env_core& operator=(const env_core&) = delete;

  // env_trap serves this instance from now on (until another is installed or this one ends).
  void install();
  static env_core* installed();

  void set_frontend(env_frontend* frontend);
  void set_files(env_files* files) { files_ = files; }
  void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }
  // Before a person's quit (File > Quit, the window closed, Ctrl-C): the alert to show, in
  // the alert's own form ("[2][lines][Quit|Cancel]", button 1 quits), or "" to quit at once.
  // The alert's default button is the last one.
  void set_quit_question(std::function<std::string()> question) {
    quit_question_ = std::move(question);
  }
  // Shows an alert as the accessory's does: "[icon][lines][buttons]"; the button chosen,
  // from 1.
  int alert(int default_button, const std::string& text);
  // Runs on every event wait of the accessory, with the clock's now_us; keep it small. With
  // next_due_us (the clock's time at which the hook next has work, INT64_MAX for none) the
  // hook also runs when that time comes while the core waits, so that what it keeps time for
  // (printer 0's idle delivery) does not wait for the next event.
  int add_idle_hook(std::function<void(int64_t now_us)> hook,
                    std::function<int64_t()> next_due_us = {}) {
    return events_.add_idle_hook(std::move(hook), std::move(next_due_us));
  }
  void remove_idle_hook(int id) { events_.remove_idle_hook(id); }
  // The idle hooks on every pass from now on, or (false) as the spin policy has them: for
  // a hook that must see each pass for a while (printer 0 switched at the end of a file).
  void set_hooks_each_pass(bool on) { events_.set_hooks_each_pass(on); }
  // File > "Printer...": the entry shows in the File menu once this is set, and choosing it
  // runs the action (which shows its dialog with choose_from_list).
  void set_printer_chooser(std::function<void()> action);
  // A dialog listing the lines, the line `selected` marked: Up and Down move the mark, a
  // click on a line marks it (a second click on the marked line chooses it), Return or OK
  // chooses, Escape or Cancel does not. The line chosen, or -1.
  int choose_from_list(const std::string& title, const std::vector<std::string>& lines,
                       int selected);
  // A count that grows while the accessory's spinning with a timer of 0 gets somewhere
  // (printer 0's accepted bytes); null for none (see env_spin_policy).
  // How many idle passes of printing go between looks at the front end (and, unless the hooks
  // run on every pass, between runs of the idle hooks), from now on.
  void set_spin_poll_passes(uint32_t passes) { events_.set_spin_poll_passes(passes); }
  void set_spin_progress(std::function<uint64_t()> progress) {
    events_.set_spin_progress(std::move(progress));
  }

  // The right end of the menu bar shows what the source gives (where printer 0 prints and
  // its state), asked again every status_check_us of the clock, so that a change shows
  // within a second; refresh_status() asks at once (before a snapshot).
  static constexpr int64_t status_check_us = 500 * 1000;
  void set_status_source(std::function<std::string()> source);
  void refresh_status();
  // The status as the menu bar shows it.
  std::string status() const { return desk_.status_shown(); }

  // The clipboard. Ctrl+C hands the front end what the source gives (the program gives the
  // calculator's display while its window is open); when the source gives "", nothing is
  // copied and Ctrl+C goes on to the window in front as any key does (the Clock's own key
  // for its time and alarm). Ctrl+V types the front end's clipboard, as paste_text does.
  void set_copy_source(std::function<std::string()> source) { copy_source_ = std::move(source); }
  // The key words a pasted text types into the window in front: the program gives those of
  // the characters that tool's key map knows, and none for a window that takes no keys.
  void set_paste_keys(std::function<std::vector<uint16_t>(std::string_view)> keys) {
    paste_keys_ = std::move(keys);
  }
  static constexpr size_t paste_max_keys = 64;
  // Types a pasted text (a terminal's paste comes here): at most paste_max_keys of the keys
  // paste_keys gives, before any input that has not been taken yet.
  void paste_text(std::string_view text);

  // File > "Keys..." lists the tools' keys (the program gives them, a line each, a heading
  // being a line without a leading blank) and then the desktop's own.
  void set_tool_keys(std::vector<std::string> lines) { tool_keys_ = std::move(lines); }
  // The whole list as the dialog shows it.
  std::vector<std::string> keys_lines() const;

  // Other applications. The receiver gets every message the accessory sends to that id (on
  // the core's thread, inside the accessory's xol_send). -1 when no id is left.
  int16_t register_app(std::string name, env_app_receiver receiver) {
    return desk_.register_app(std::move(name), std::move(receiver));
  }
  void unregister_app(int16_t id) { desk_.unregister_app(id); }
  // A message from an application to the accessory; word 1 becomes the sender's id. With a
  // payload (message 100's file name) the core keeps a copy ending in a zero byte, sets word
  // 3 to its length without that zero, and at delivery words 4 and 5 to the offset and the
  // segment of a far segment holding exactly length + 1 bytes; the segment goes away at the
  // accessory's next event wait. False when the sender is unknown or the queue is full.
  bool post_message(int16_t from_app, const env_message& message, std::string_view payload = {}) {
    return events_.post_message(from_app, message, payload);
  }
  // Any thread: runs work on the core's thread at the accessory's next event wait (or in a
  // modal interaction), and wakes the front end.
  void post(std::function<void(env_core&)> work) { events_.post(std::move(work)); }

  // Raw input from the front end, queued in order. F9 turns the keyboard pointer on and off;
  // while it is on, its keys move the pointer and press the button instead
  // (env_key_pointer.cpp).
  void input_key(uint16_t key, uint16_t shift = 0);
  void input_move(int x, int y) {
    moved_to(x, y);
    events_.input({env_input_kind::move, x, y, 0, 0});
  }
  void input_button(bool down, int x, int y) { input_button(down, x, y, events_.pointer().shift); }
  // ... with the shift state of the moment (a shift-click).
  void input_button(bool down, int x, int y, uint16_t shift) {
    moved_to(x, y);
    if (down) menu_by_keys_ = false;  // a press chooses an entry or closes the menu
    events_.input_button(down, x, y, shift);
  }
  // A quit that just ends (a script done, a signal to end), and a person's quit (the window
  // closed, Ctrl-C), which File > Quit's question may hold back.
  void input_quit() { events_.input({env_input_kind::quit, 0, 0, 0, 0}); }
  void input_quit_asking() { events_.input({env_input_kind::quit, 0, 0, env_quit_asking, 0}); }
  // A press and release at one point, with a shift state for the press.
  void feed_click(int x, int y, uint16_t shift = 0) {
    moved_to(x, y);
    events_.feed_click(x, y, shift);
  }
  void feed_drag(int x1, int y1, int x2, int y2) {
    moved_to(x2, y2);
    events_.feed_drag(x1, y1, x2, y2);
  }
  // The keyboard pointer: whether it is on, and whether its key holds the button down.
  bool key_pointer_on() const { return key_pointer_; }
  // A front end whose cells moved under the keyboard pointer that stands still (a menu
  // opened or closed over it, with a grid of its own): its next click goes to at, the middle
  // of what its cell shows now.
  void key_pointer_replaced(env_point at) {
    if (key_pointer_) input_at_ = at;
  }
  bool key_pointer_holding() const { return key_holding_; }
  // Queues the clicks that open the menu holding an entry with this text (blanks around
  // either ignored) and choose it. False when no entry has that text.
  bool choose_menu(std::string_view text);

  // The trap: reads param_block at ES:BX and answers its opcode.
  void trap(cpu_regs& regs);
  // The same for every call but the quiet idle pass: an idle pass with the hooks or the front
  // end's look due, or the block unpacked and dispatched.
  void trap_busy(param_block& pb);
  void trap_unpacked(param_block& pb, bool hooks_ran);
  // Runs after every call of the trap but the quiet idle pass, once it is answered (the
  // program's print socket watches the event waits that hand over message 100); null for
  // none.
  void set_busy_trap_watch(void (*watch)()) { busy_trap_watch_ = watch; }

  // Inspection for scripts and tests.
  const env_screen& screen() const { return screen_; }
  host_clock& clock() { return clock_; }
  env_rect desk_area() const { return env_desk_area(screen_); }
  std::vector<env_window_info> windows() const { return windows_.windows(); }  // top first
  std::vector<env_window_frame> window_frames() const { return windows_.window_frames(); }
  int top_window() const { return windows_.top(); }
  env_region visible_rects(int handle) const { return windows_.visible_rects(handle); }
  env_point close_box_point(int handle) const;  // the centre of the close box
  env_point title_point(int handle) const;      // a point of the title bar to drag by
  std::vector<env_menu_info> menus() const { return desk_.menus(); }
  std::vector<std::string> desk_entries() const { return desk_.entry_texts(); }
  std::vector<env_message> pending_messages() const { return events_.pending_messages(); }
  env_point pointer_position() const { return {events_.pointer().x, events_.pointer().y}; }
  bool pointer_visible() const { return hide_depth_ == 0; }
  int lock_depth() const { return lock_depth_; }
  int bells() const { return bells_; }
  int print_requests_awaiting() const { return desk_.print_requests_awaiting(); }
  bool quit_requested() const { return quit_requested_; }
  // The quit was a person's (File > Quit, the window closed, Ctrl-C), confirmed where it was
  // asked about; not the end of a script, a lost terminal or a signal to end.
  bool quit_chosen() const { return quit_chosen_; }
  bool modal_active() const { return events_.modal_active(); }
  size_t raw_input_pending() const { return events_.raw_pending(); }
  // The objects of the alert or file picker on the screen now (none when there is none), so
  // that a script can click its buttons and lines.
  std::vector<env_dialog_object> dialog_objects() const;
  // The open menu and the alert or file picker on the screen now, topmost first, so that a
  // front end in character cells reads each on its own grid of cells.
  std::vector<env_overlay> overlays() const;
  // Paints the whole screen again: menu bar, desktop and frames, and message 20 for every
  // visible rectangle of every window (for a front end whose window was exposed).
  void redraw_all();
  // A front end in character cells hears of every character drawn (see env_screen).
  void set_glyph_observer(env_glyph_observer observer) {
    screen_.set_glyph_observer(std::move(observer));
  }
  // Sounds the bell (the OS's console bell comes here).
  void ring_bell();

 private:
  using op_args = env_op_args;

  // The desktop's own input (env_desktop.cpp).
  void desktop_press(const env_input& ev) override;
  bool desktop_key(const env_input& ev) override;
  void quit(bool ask) override;
  // The menu bar worked from menu; opened by_key (F10), it shows the first entry highlighted.
  void run_menu(int menu, bool by_key);
  void menu_action(int menu, int entry);
  void drag_window(int handle);
  // The keyboard pointer (env_key_pointer.cpp): the raw input so far ends at (x, y); it is
  // turned on or off; a key it takes as its own (true) or leaves to be typed.
  void moved_to(int x, int y);
  void set_key_pointer(bool on);
  bool key_pointer_key(uint16_t key, uint16_t shift);
  bool menu_key(uint16_t key, uint16_t shift);
  void key_pointer_step(int cols, int rows);
  void key_pointer_shown();
  // A dialog (an alert, the file picker, a list, Keys...) shown and worked until it is done:
  // it takes the keys, so the keyboard pointer is off while it is open (F9 turns it on there
  // as anywhere) and on again once it is gone if it was on before.
  void run_dialog(env_dialog& d, env_modal& m);
  // F6 and Shift+F6, Ctrl+W: a window brought to the front, the top one closed, as a click
  // on it or on its close box does.
  void next_window(bool behind);
  void close_top_window();
  void close_accessories();
  // File > "Keys...": the keys of the tools and of the desktop (env_keys.cpp).
  void show_keys();
  void print_file();
  // The file picker on a mask such as "C:\\DIR\\*.*" and a name; true when confirmed. The
  // mask comes back as the picker left it (no longer than max_mask), the name only when
  // confirmed.
  bool pick_file(std::string& mask, std::string& name, size_t max_mask, size_t max_name);

  // Operations the front answers itself (env_trap.cpp dispatches the others to the parts).
  int16_t op_start(op_args& a);
  int16_t op_draw(op_args& a);
  int16_t op_find(op_args& a);
  int16_t op_origin(op_args& a);
  int16_t op_set_state(op_args& a);
  int16_t op_alert(op_args& a);
  int16_t op_rubber_box(op_args& a);
  int16_t op_effect(op_args& a, bool grow);
  int16_t op_track_press(op_args& a);
  int16_t op_cell_size(op_args& a);
  int16_t op_pointer(op_args& a);
  int16_t op_pick_file(op_args& a);
  int16_t op_screen_lock(op_args& a);
  int16_t op_fix_object(op_args& a);

  static env_core* installed_;

  host_clock& clock_;
  const bool effects_;
  env_screen screen_;
  env_desk desk_;
  env_event_queue events_;
  env_window_stack windows_;
  env_files* files_ = nullptr;
  void (*busy_trap_watch_)() = nullptr;
  std::function<void()> quit_handler_;
  std::function<std::string()> quit_question_;
  std::function<void()> printer_chooser_;
  bool quit_requested_ = false;
  bool quit_chosen_ = false;
  env_dialog* dialog_ = nullptr;  // the alert or picker being shown
  env_overlay menu_shown_;        // the open menu's entries; an empty area when none is open
  // Where the pointer is once the raw input queued so far is taken, and the keyboard
  // pointer's state.
  env_point input_at_;
  bool key_pointer_ = false;
  bool key_holding_ = false;
  // A menu opened by F10 while the keyboard pointer is on is open (or opens once the input
  // queued so far is taken): the arrows, Return and Escape work the menu.
  bool menu_by_keys_ = false;
  int hide_depth_ = 0;
  int pointer_form_ = 0;
  int lock_depth_ = 0;
  int bells_ = 0;
  std::vector<std::string> tool_keys_;
  std::function<std::string()> copy_source_;
  std::function<std::vector<uint16_t>(std::string_view)> paste_keys_;
  std::function<std::string()> status_source_;
  int status_hook_ = 0;
  int64_t status_due_us_ = 0;
};

// The 0xEF vector: serves the installed core; does nothing when none is installed.
void env_trap(cpu_regs& regs);
