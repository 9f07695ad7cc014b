// The window environment: one core, independent of any front end.
//
// It keeps the screen, the desktop with its menu bar, the windows and their lists of visible
// rectangles, the messages and events for the accessory and the applications beside it, and
// it answers the accessory's trap (env_trap, installed as vector 0xEF). One thread runs the
// accessory and the core; other threads reach the core only through post().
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

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_desk.h"
#include "host/xol/env_files.h"
#include "host/xol/env_frontend.h"
#include "host/xol/env_geometry.h"
#include "host/xol/env_input.h"
#include "host/xol/env_layout.h"
#include "host/xol/env_op_args.h"
#include "host/xol/env_screen.h"
#include "platform/abi/messages.h"
#include "platform/abi/records.h"
#include "platform/abi/vectors.h"

// How an event wait with a timer of 0 treats the front end while the accessory spins (it
// prints a few bytes a pass): input is looked for only every poll_passes passes and, on a
// real clock, at most every poll_us.
//
// Resting: on a real clock the core may wait up to rest_us on the front end's input instead
// of turning, so that a printer that refuses bytes does not keep a processor busy. With a
// progress count (set_spin_progress: printer 0's accepted bytes) it rests only once the count
// has stood still for stalled_rest_after_us, and never while it moves, so a printer that
// takes bytes prints at full speed. Without one the core cannot tell a stall from a print and
// rests once it has spun rest_after_us without input, which bounds a stall but slows a long
// print: a program that prints should give the count.
//
// hooks_each_pass false runs the idle hooks on those passes only when the front end is looked
// at, not on every pass (the hooks keep time: idle delivery and retries).
struct env_spin_policy {
  uint32_t poll_passes = 64;
  int64_t poll_us = 300;
  int64_t rest_after_us = 2000000;
  int64_t rest_us = 1000;
  int64_t stalled_rest_after_us = 1000;
  bool hooks_each_pass = true;
};

struct env_config {
  int width = 640, height = 400;
  int planes = 4;       // 1 with --mono
  bool effects = true;  // outline frames for grow, shrink; off for headless runs
  env_spin_policy spin;
};

constexpr int env_max_windows = 8;

struct env_window_info {
  int handle = 0;
  std::string title;
  env_rect outer, work;
};

// Where an open window lies, without its title.
struct env_window_frame {
  int handle = 0;
  env_rect outer, work;
};

struct env_dialog_object {
  int index = 0;
  uint16_t type = 0;
  std::string text;  // "" for objects without one
  env_rect rect;
};

class env_modal;
class env_dialog;

class env_core {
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
  // Runs on every event wait of the accessory, with the clock's now_us; keep it small. With
  // next_due_us (the clock's time at which the hook next has work, INT64_MAX for none) the
  // hook also runs when that time comes while the core waits, so that what it keeps time for
  // (printer 0's idle delivery) does not wait for the next event.
  int add_idle_hook(std::function<void(int64_t now_us)> hook,
                    std::function<int64_t()> next_due_us = {});
  void remove_idle_hook(int id);
  // A count that grows while the accessory's spinning with a timer of 0 gets somewhere
  // (printer 0's accepted bytes); null for none (see env_spin_policy).
  void set_spin_progress(std::function<uint64_t()> progress) {
    spin_progress_ = std::move(progress);
  }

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
  bool post_message(int16_t from_app, const env_message& message, std::string_view payload = {});
  // Any thread: runs work on the core's thread at the accessory's next event wait (or in a
  // modal interaction), and wakes the front end.
  void post(std::function<void(env_core&)> work);

  // Raw input from the front end, queued in order.
  void input_key(uint16_t key, uint16_t shift = 0);
  void input_move(int x, int y);
  void input_button(bool down, int x, int y);
  // ... with the shift state of the moment (a shift-click).
  void input_button(bool down, int x, int y, uint16_t shift);
  void input_quit();
  // A press and release at one point, with a shift state for the press.
  void feed_click(int x, int y, uint16_t shift = 0);
  void feed_drag(int x1, int y1, int x2, int y2);
  // Queues the clicks that open the menu holding an entry with this text (blanks around
  // either ignored) and choose it. False when no entry has that text.
  bool choose_menu(std::string_view text);

  // The trap: reads param_block at ES:BX and answers its opcode.
  void trap(cpu_regs& regs);

  // Inspection for scripts and tests.
  const env_screen& screen() const { return screen_; }
  host_clock& clock() { return clock_; }
  env_rect desk_area() const { return env_desk_area(screen_); }
  std::vector<env_window_info> windows() const;         // open windows, top first
  std::vector<env_window_frame> window_frames() const;  // the same, without the titles
  int top_window() const { return stack_.empty() ? 0 : stack_.front(); }
  env_region visible_rects(int handle) const;
  env_point close_box_point(int handle) const;  // the centre of the close box
  env_point title_point(int handle) const;      // a point of the title bar to drag by
  std::vector<env_menu_info> menus() const { return desk_.menus(); }
  std::vector<std::string> desk_entries() const { return desk_.entry_texts(); }
  std::vector<env_message> pending_messages() const;
  env_point pointer_position() const { return {ptr_x_, ptr_y_}; }
  bool pointer_visible() const { return hide_depth_ == 0; }
  int lock_depth() const { return lock_depth_; }
  int bells() const { return bells_; }
  int print_requests_awaiting() const { return desk_.print_requests_awaiting(); }
  bool quit_requested() const { return quit_requested_; }
  bool modal_active() const { return modal_depth_ > 0; }
  size_t raw_input_pending() const { return raw_.size(); }
  // The objects of the alert or file picker on the screen now (none when there is none), so
  // that a script can click its buttons and lines.
  std::vector<env_dialog_object> dialog_objects() const;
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
  friend class env_modal;
  friend class env_track_modal;
  friend class env_rubber_modal;
  friend class env_drag_modal;
  friend class env_menu_modal;
  friend class env_alert_modal;
  friend class env_picker_modal;

  struct window {
    bool created = false, open = false;
    int16_t kind = 0;
    int16_t owner = env_accessory_app;
    env_rect max, outer;
    const char* title = nullptr;
    env_region visible;  // parts of the work area not covered, clipped to the desk
    size_t next_rect = 0;
  };
  using op_args = env_op_args;

  // Operations (env_trap.cpp dispatches to these).
  int16_t op_start(op_args& a);
  int16_t op_send(op_args& a);
  int16_t op_wait_ms(op_args& a);
  int16_t op_event_multi(op_args& a);
  int16_t event_wait(op_args& a, bool hooks_ran);
  // Nothing queued: no raw input, message, key or press, and nothing to present.
  bool nothing_queued() const;
  // ... and no payload to let go and no posted work.
  bool nothing_pending() const;
  // The idle hooks run on this pass of a timer of 0.
  bool hooks_due() const;
  // The pointer's x, y, buttons and shift state into out[1] to out[4].
  void put_pointer(int16_t* out) const;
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
  int16_t op_pointer_state(op_args& a);
  int16_t op_pick_file(op_args& a);
  int16_t op_win_create(op_args& a);
  int16_t op_win_open(op_args& a);
  int16_t op_win_close(op_args& a);
  int16_t op_win_delete(op_args& a);
  int16_t op_win_get(op_args& a);
  int16_t op_win_set(op_args& a);
  int16_t op_screen_lock(op_args& a);
  int16_t op_win_calc(op_args& a);
  int16_t op_fix_object(op_args& a);

  // Windows (env_windows.cpp).
  bool window_valid(int handle) const;
  env_rect work_of(const window& w) const;
  void restack(int changed, const env_region& damage, bool changed_whole);
  void close_window(int handle);
  void top_window(int handle);
  void move_window(int handle, const env_rect& outer);

  // Drawing of the desktop (env_desktop.cpp).
  void draw_desktop(const env_region& region);
  void draw_frame(int handle, const env_rect& clip);
  void draw_frames();
  env_rect close_box_rect(int handle) const;
  env_rect title_bar_rect(int handle) const;

  // Events (env_events.cpp).
  void dispatch_input(const env_input& ev);
  // A key for the accessory's event wait; dropped when the queue is full.
  void queue_key(const env_input& ev);
  void apply_pointer(const env_input& ev);
  void desktop_press(const env_input& ev);
  void queue_message(int16_t to_app, const env_message& m,
                     std::shared_ptr<std::string> payload = {});
  void run_posted();
  void run_idle_hooks();
  int64_t idle_due_us() const;
  bool frontend_wait(int64_t deadline_us);
  void spin_check();
  void present();
  void release_payload();
  bool wait_input(int64_t deadline_us);

  // Modal interactions (env_modal.cpp and beside it).
  void run_modal(env_modal& m);
  void run_menu(int menu);
  void drag_window(int handle);
  void redraw_object(xol_object* tree, int obj);
  void menu_action(int menu, int entry);
  // The file picker on a mask such as "C:\\DIR\\*.*" and a name; true when confirmed. The
  // mask comes back as the picker left it (no longer than max_mask), the name only when
  // confirmed.
  bool pick_file(std::string& mask, std::string& name, size_t max_mask, size_t max_name);
  void close_accessories();
  void print_file();

  static env_core* installed_;

  host_clock& clock_;
  const bool real_clock_;  // not a script's: looks at the front end are spaced in time
  env_config config_;
  env_screen screen_;
  env_desk desk_;
  env_frontend* frontend_ = nullptr;
  env_files* files_ = nullptr;
  std::function<void()> quit_handler_;
  struct idle_hook {
    int id;
    std::function<void(int64_t)> run;
    std::function<int64_t()> next_due_us;
  };
  std::vector<idle_hook> idle_hooks_;
  int next_hook_id_ = 1;

  window windows_[env_max_windows + 1];
  std::vector<int> stack_;  // open windows, top first

  std::deque<env_input> raw_;
  std::deque<env_key_event> keys_;
  std::deque<env_press_event> presses_;
  std::deque<env_queued_message> messages_;
  std::shared_ptr<std::string> delivered_payload_;
  uint16_t delivered_segment_ = 0;

  std::mutex posted_mutex_;
  std::vector<std::function<void(env_core&)>> posted_;
  std::atomic<bool> posted_flag_{false};

  int ptr_x_ = 0, ptr_y_ = 0;
  int buttons_ = 0;
  uint16_t shift_ = 0;
  int hide_depth_ = 0;
  int pointer_form_ = 0;
  int lock_depth_ = 0;
  int modal_depth_ = 0;
  int bells_ = 0;
  bool quit_requested_ = false;

  env_dialog* dialog_ = nullptr;  // the alert or picker being shown

  uint32_t spin_passes_ = 0;
  int64_t last_poll_us_ = 0;
  int64_t spin_since_us_ = -1;
  std::function<uint64_t()> spin_progress_;
  uint64_t last_progress_ = 0;
};

// The 0xEF vector: serves the installed core; does nothing when none is installed.
void env_trap(cpu_regs& regs);
