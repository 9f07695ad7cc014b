/*
 * Stands in for the window environment, the OS clock and the printer while the shell's tests run.
 * fakes_install puts the default settings back, empties the log and hooks the handlers in; after
 * that each environment call reaches fake_xol, which logs it as one line and then answers from
 * env. A test steers the shell by changing env after the install, and events leave env.events one
 * per wait. Moving a window writes env.outer, so later queries see the new place.
 */
#include <sstream>

#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/interrupts.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/tests/fakes.h"
#include "spooler/spooler.h"

std::vector<std::string> log_lines;
fake_env_config env;
int os_hour, os_minute;
int os_time_reads;

namespace {

const char* op_name(int16_t op) {
  switch (op) {
    // clang-format off
    case xol_op_start:         return "start";
    case xol_op_send:          return "send";
    case xol_op_wait_ms:       return "wait_ms";
    case xol_op_event_multi:   return "event_multi";
    case xol_op_desk_entry:    return "desk_entry";
    case xol_op_draw:          return "draw";
    case xol_op_find:          return "find";
    case xol_op_origin:        return "origin";
    case xol_op_set_state:     return "set_state";
    case xol_op_alert:         return "alert";
    case xol_op_rubber_box:    return "rubber_box";
    case xol_op_effect_grow:   return "effect_grow";
    case xol_op_effect_shrink: return "effect_shrink";
    case xol_op_track_press:   return "track_press";
    case xol_op_cell_size:     return "cell_size";
    case xol_op_pointer:       return "pointer";
    case xol_op_pointer_state: return "pointer_state";
    case xol_op_pick_file:     return "pick_file";
    case xol_op_win_create:    return "win_create";
    case xol_op_win_open:      return "win_open";
    case xol_op_win_close:     return "win_close";
    case xol_op_win_delete:    return "win_delete";
    case xol_op_win_get:       return "win_get";
    case xol_op_win_set:       return "win_set";
    case xol_op_screen_lock:   return "screen_lock";
    case xol_op_win_calc:      return "win_calc";
    case xol_op_fix_object:    return "fix_object";
    // clang-format on
    default:
      return "unknown";
  }
}

// For these operations the first address is the object tree, and the log names it, so a test can
// tell "find calc" from "find clock".
bool has_tree(int16_t op) {
  return op == xol_op_draw || op == xol_op_find || op == xol_op_origin || op == xol_op_set_state ||
         op == xol_op_track_press || op == xol_op_fix_object;
}

// Setting a window field counts here too, but its text is logged only when an address came with
// the call.
bool has_text(int16_t op) {
  return op == xol_op_desk_entry || op == xol_op_alert || op == xol_op_win_set;
}

// Only a pointer to the root of one of the three trees is recognised; any other address gives "?".
std::string tree_name(void* p) {
  if (p == calc_tree) return "calc";
  if (p == clock_tree) return "clock";
  if (p == spool_tree) return "spool";
  return "?";
}

void fake_xol(const xol_fake_call& call, xol_fake_reply& reply) {
  int16_t op = call.op;
  const std::vector<int16_t>& in = call.in;
  int16_t* out = reply.out;
  void* addr = call.addr.empty() ? nullptr : call.addr[0];
  std::ostringstream line;
  line << op_name(op);
  if (has_tree(op)) line << ' ' << tree_name(addr);
  for (int16_t w : in) line << ' ' << w;
  if (has_text(op) && addr != nullptr) line << " '" << static_cast<const char*>(addr) << "'";
  // Logged before the answer is worked out, so a line holds inputs only: a hit test at 30, 40
  // reads "find calc 0 8 30 40" whatever it finds.
  log_lines.push_back(line.str());

  switch (op) {
    case xol_op_start:
      out[0] = env.app_id;
      reply.global[xol_global_planes] = env.planes;
      break;
    case xol_op_cell_size:
      out[1] = env.cell_w, out[2] = env.cell_h, out[3] = 16, out[4] = 16;
      break;
    case xol_op_desk_entry:
      // With the default of 40, start-up gives the calculator 40, the clock 41 and the spooler 42.
      out[0] = env.next_menu_id++;
      break;
    case xol_op_event_multi: {
      // An empty queue reports event 0, on which acc_pass returns before it takes the screen lock.
      if (env.events.empty()) {
        out[0] = 0;
        break;
      }
      fake_event e = env.events.front();
      env.events.pop_front();
      out[0] = e.events;
      out[1] = e.x, out[2] = e.y, out[3] = e.buttons, out[4] = e.shift, out[5] = e.key;
      out[6] = e.clicks;
      auto* buf = static_cast<int16_t*>(addr);
      // At most 8 words are copied, and an event without a message leaves the buffer as it was.
      for (size_t i = 0; i < e.message.size() && i < 8; i++) buf[i] = e.message[i];
      break;
    }
    case xol_op_find:
      out[0] = env.find;
      break;
    case xol_op_track_press:
      out[0] = env.track;
      break;
    case xol_op_origin: {
      const xol_object* tree = call.tree();
      // Adds the root's position alone, which suits objects directly below the root. With the root
      // at 100, 50 and object 13 at 104, 26 the answer is 204, 76; object 0 is the root itself and
      // must not be added twice.
      out[1] = static_cast<int16_t>(tree[0].x + (in[0] == 0 ? 0 : tree[in[0]].x));
      out[2] = static_cast<int16_t>(tree[0].y + (in[0] == 0 ? 0 : tree[in[0]].y));
      break;
    }
    case xol_op_win_create:
      out[0] = env.next_handle;
      break;
    case xol_op_win_calc:  // a frame of 1 pixel and a title bar of 19 lines
      // 0 turns a work area into the outer rectangle, other values do the reverse: 33, 60, 168,
      // 228 becomes 32, 40, 170, 249. The 21 lines are 20 above and 1 below.
      if (in[0] == 0) {
        out[1] = static_cast<int16_t>(in[2] - 1), out[2] = static_cast<int16_t>(in[3] - 20);
        out[3] = static_cast<int16_t>(in[4] + 2), out[4] = static_cast<int16_t>(in[5] + 21);
      } else {
        out[1] = static_cast<int16_t>(in[2] + 1), out[2] = static_cast<int16_t>(in[3] + 20);
        out[3] = static_cast<int16_t>(in[4] - 2), out[4] = static_cast<int16_t>(in[5] - 21);
      }
      break;
    case xol_op_win_get: {
      // Kept between calls and not reset by fakes_install, so a walk over the visible rectangles
      // has to begin with xol_wf_first, which rewinds it.
      static size_t next_visible = 0;
      int16_t handle = in[0], field = in[1];
      if (handle == 0 && field == xol_wf_work) {
        for (int i = 0; i < 4; i++) out[1 + i] = env.desk[i];
      } else if (handle == 0 && field == xol_wf_top) {
        out[1] = env.top;
      } else if (field == xol_wf_outer) {
        for (int i = 0; i < 4; i++) out[1 + i] = env.outer[i];
      } else if (field == xol_wf_work) {
        // Must use the same frame as the win_calc case above, or the two answers would disagree.
        out[1] = static_cast<int16_t>(env.outer[0] + 1);
        out[2] = static_cast<int16_t>(env.outer[1] + 20);
        out[3] = static_cast<int16_t>(env.outer[2] - 2);
        out[4] = static_cast<int16_t>(env.outer[3] - 21);
      } else if (field == xol_wf_first || field == xol_wf_next) {
        if (field == xol_wf_first) next_visible = 0;
        if (next_visible < env.visible.size()) {
          for (int i = 0; i < 4; i++) out[1 + i] = env.visible[next_visible][i];
          next_visible++;
        }
      }
      break;
    }
    case xol_op_win_set:
      // One rectangle serves all handles. It is stored because the shell sets the outer position
      // of a moved window and then asks for its work area.
      if (in[1] == xol_wf_outer)
        for (int i = 0; i < 4; i++) env.outer[i] = in[2 + i];
      break;
    default:
      break;
  }
}

// The OS answers only what the shell asks of it: the time.
void fake_dos(cpu_regs& r) {
  if (reg_hi(r.ax) == 0x2C) {
    os_time_reads++;
    // Hour in the high byte, minute in the low one: 14:07 gives 0x0E07.
    r.cx = reg_make(static_cast<uint8_t>(os_hour), static_cast<uint8_t>(os_minute));
    r.dx = 0;
  }
}

}  // namespace

void fake_printer(cpu_regs&) {}

// Call this before acc_startup, which already needs the environment, and before changing env or
// tools, since both are overwritten here. The shell's own variables and spool_count are not reset.
void fakes_install() {
  env = fake_env_config{};
  tools = fake_tools_config{};
  log_lines.clear();
  os_hour = 10, os_minute = 0, os_time_reads = 0;
  xol_fake_install(fake_xol);
  int_vectors[int_dos] = fake_dos;
  int_vectors[int_printer] = fake_printer;
}

void fakes_remove() {
  xol_fake_remove();
  int_vectors[int_dos] = nullptr;
  int_vectors[int_printer] = nullptr;
}

// The prefix need not end at a word: "win_get 0 1" also matches "win_get 0 10".
std::vector<std::string> log_starting(const std::string& prefix) {
  std::vector<std::string> v;
  for (auto& l : log_lines)
    if (l.compare(0, prefix.size(), prefix) == 0) v.push_back(l);
  return v;
}
