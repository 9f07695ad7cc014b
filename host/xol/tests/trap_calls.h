// Calls of the window environment's trap made of random choices, for the trap's fuzz test and
// its fuzz target: opcodes defined or not, any words, addresses of real trees, texts and zeros
// or of nothing, and raw input between the calls; and the check that the environment stayed
// whole after each.
//
// The choices come from a source, which has
//   int pick(int n)                          a number from 0 to n - 1
//   int16_t any_word(), uint16_t any16(), uint32_t any32()   any value of the type
//   void fill_text(uint8_t* bytes, size_t size)   a text ending within size bytes
// and each user weighs the kinds of value it wants more often (trap_call_weights).
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>

#include "host/xol/env_core.h"
#include "platform/abi/far.h"
#include "platform/abi/records.h"
#include "platform/xol.h"

// Every buffer is larger than anything an operation reads or writes through an address: a
// tree is looked for its last object among 256 records, texts are read up to a few hundred
// bytes, the file picker writes 68 and 14 bytes, the event wait 16.
constexpr size_t trap_buffer_bytes = 8192;
constexpr int trap_max_tree_objects = 40;

struct alignas(16) trap_buffer {
  uint8_t bytes[trap_buffer_bytes];
};

inline constexpr int16_t trap_defined_ops[] = {
    xol_op_start,         xol_op_send,        xol_op_wait_ms,    xol_op_event_multi,
    xol_op_desk_entry,    xol_op_draw,        xol_op_find,       xol_op_origin,
    xol_op_set_state,     xol_op_alert,       xol_op_rubber_box, xol_op_effect_grow,
    xol_op_effect_shrink, xol_op_track_press, xol_op_cell_size,  xol_op_pointer,
    xol_op_pointer_state, xol_op_pick_file,   xol_op_win_create, xol_op_win_open,
    xol_op_win_close,     xol_op_win_delete,  xol_op_win_get,    xol_op_win_set,
    xol_op_screen_lock,   xol_op_win_calc,    xol_op_fix_object,
};
inline constexpr int trap_defined_op_count =
    static_cast<int>(sizeof trap_defined_ops / sizeof trap_defined_ops[0]);

inline bool trap_takes_tree(int16_t op) {
  return op == xol_op_draw || op == xol_op_find || op == xol_op_origin || op == xol_op_set_state ||
         op == xol_op_track_press || op == xol_op_fix_object;
}

// How often each kind of value is chosen, against the others of its row.
struct trap_call_weights {
  // A word: any, a small one (-1 to 10: handles, fields), a middling one (-2 to 42: object
  // numbers), a wide one (-30 to 669: sizes, places).
  int word[4];
  // A text's address: none, a small number, one of the two texts.
  int text[3];
  // An address handed over: none, a small number, the zeros, a tree or a text as fits.
  int address[4];
  // Input between calls: a click, a key, a press, a drag, none.
  int input[5];
};

// Buffers 0 and 1 hold texts, 2 zeros, the others trees. They live as long as the program,
// so that a title pointer the environment keeps stays valid.
template <class Source>
class trap_calls {
 public:
  trap_calls(Source& source, const trap_call_weights& weights, std::span<trap_buffer> buffers,
             std::span<text_info, 4> infos)
      : in_(source), w_(weights), buffers_(buffers), infos_(infos) {}

  int pick(int n) { return in_.pick(n); }

  int16_t word() {
    switch (weighed(w_.word)) {
      case 0:
        return in_.any_word();
      case 1:
        return static_cast<int16_t>(pick(12) - 1);
      case 2:
        return static_cast<int16_t>(pick(45) - 2);
      default:
        return static_cast<int16_t>(pick(700) - 30);
    }
  }

  far_addr text_spec() {
    switch (weighed(w_.text)) {
      case 0:
        return far_none;
      case 1:
        return static_cast<far_addr>(pick(0x10000));
      default:
        return reinterpret_cast<far_addr>(buffers_[static_cast<size_t>(pick(2))].bytes);
    }
  }

  // A tree of random objects: links anywhere near the tree, any type, state and size; specs
  // that are looks, small numbers, or the addresses of real texts and text records.
  void fill_tree(trap_buffer& b) {
    std::memset(b.bytes, 0, trap_buffer_bytes);
    auto* t = reinterpret_cast<xol_object*>(b.bytes);
    int n = 1 + pick(trap_max_tree_objects);
    const uint16_t types[] = {
        obj_box, obj_boxed_text, obj_invisible, obj_button, obj_char_box, obj_text, 0, 99};
    for (int i = 0; i < n; i++) {
      xol_object& o = t[i];
      o.next = static_cast<int16_t>(pick(n + 4) - 2);
      o.head = static_cast<int16_t>(pick(n + 4) - 2);
      o.tail = static_cast<int16_t>(pick(n + 4) - 2);
      o.type = types[pick(8)];
      o.flags = static_cast<uint16_t>(in_.any16() & ~flag_last);
      o.state = in_.any16();
      switch (o.type) {
        case obj_boxed_text:
          o.spec = pick(4) == 0 ? static_cast<far_addr>(pick(0x10000))
                                : reinterpret_cast<far_addr>(&infos_[static_cast<size_t>(pick(4))]);
          break;
        case obj_button:
        case obj_text:
          o.spec = text_spec();
          break;
        default:
          o.spec = in_.any32();
          break;
      }
      o.x = word(), o.y = word(), o.w = word(), o.h = word();
    }
    t[n - 1].flags |= flag_last;
  }

  void fill_all() {
    in_.fill_text(buffers_[0].bytes, trap_buffer_bytes);
    in_.fill_text(buffers_[1].bytes, trap_buffer_bytes);
    std::memset(buffers_[2].bytes, 0, trap_buffer_bytes);
    for (size_t i = 3; i < buffers_.size(); i++) fill_tree(buffers_[i]);
    for (text_info& ti : infos_) {
      ti.text = text_spec();
      ti.tmplt = far_none;
      ti.valid = far_none;
      ti.font = word(), ti.reserved1 = word(), ti.just = word(), ti.colour = word();
      ti.reserved2 = word(), ti.thick = word(), ti.text_len = word(), ti.tmplt_len = word();
    }
  }

  // What an operation reads through an address is what its caller hands over: a tree where
  // a tree belongs, a text or a buffer elsewhere. Either may also be missing, a small
  // number, or all zeros.
  void* address(bool tree) {
    switch (weighed(w_.address)) {
      case 0:
        return nullptr;
      case 1:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(pick(0x10000)));
      case 2:
        return buffers_[2].bytes;
      default:
        return tree ? buffers_[3 + static_cast<size_t>(pick(static_cast<int>(buffers_.size()) - 3))]
                          .bytes
                    : buffers_[static_cast<size_t>(pick(2))].bytes;
    }
  }

  // Now and then some raw input for the interactions that follow the pointer or wait for
  // keys; without any, they are cancelled when the front end has nothing more to give.
  void some_input(env_core& core) {
    switch (weighed(w_.input)) {
      case 0:
        core.feed_click(pick(700) - 30, pick(440) - 20, static_cast<uint16_t>(pick(4)));
        break;
      case 1:
        core.input_key(in_.any16());
        break;
      case 2:
        core.input_button(true, pick(640), pick(400));
        break;
      case 3:
        core.feed_drag(pick(640), pick(400), pick(700) - 30, pick(440) - 20);
        break;
      default:
        break;
    }
  }

  // One call through xol_call: a defined opcode mostly, any other now and then, with random
  // int_in words and addresses. Returns the opcode.
  int16_t call() {
    int16_t op = pick(4) == 0 ? static_cast<int16_t>(pick(130) - 2)
                              : trap_defined_ops[pick(trap_defined_op_count)];
    for (int16_t& w : xol_int_in) w = word();
    // Timers and waits stay short; the clock is not what is looked at here.
    if (op == xol_op_event_multi) xol_int_in[15] = 0;
    if (op == xol_op_wait_ms) xol_int_in[1] = 0;
    for (void*& a : xol_addr_in) a = address(trap_takes_tree(op));
    xol_call(op);
    return op;
  }

 private:
  // One pick over the row's total weight, so that a choice takes one number of the source.
  template <size_t N>
  int weighed(const int (&weights)[N]) {
    int total = 0;
    for (int x : weights) total += x;
    int r = pick(total);
    for (size_t k = 0; k < N; k++) {
      if (r < weights[k]) return static_cast<int>(k);
      r -= weights[k];
    }
    return static_cast<int>(N) - 1;
  }

  Source& in_;
  trap_call_weights w_;
  std::span<trap_buffer> buffers_;
  std::span<text_info, 4> infos_;
};

// What is wrong with the environment, or empty when it is whole: the stack holds open windows
// of valid handles once each, and every visible rectangle lies on the screen.
inline std::string trap_env_fault(const env_core& core) {
  std::set<int> seen;
  const env_rect screen = core.screen().bounds();
  for (const env_window_info& w : core.windows()) {
    if (w.handle < 1 || w.handle > env_max_windows)
      return "window handle " + std::to_string(w.handle) + " out of range";
    if (!seen.insert(w.handle).second) return "window " + std::to_string(w.handle) + " twice";
    for (const env_rect& r : core.visible_rects(w.handle)) {
      if (r.empty()) return "an empty visible rectangle";
      if (!(env_intersect(r, screen) == r)) return "a visible rectangle off the screen";
    }
  }
  return "";
}
