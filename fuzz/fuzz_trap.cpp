// The window environment's trap under calls made of any bytes: opcodes defined or not, any
// words, addresses of real trees, texts and zeros or of nothing, and raw input between the
// calls. Every call comes back and the environment stays whole: the stack holds open windows
// of valid handles once each, and every visible rectangle lies on the screen.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "platform/abi/far.h"
#include "platform/abi/records.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

// A front end with no input to give: an interaction that waits for some is cancelled.
class silent_frontend final : public env_frontend {
 public:
  void present(const env_screen&, const env_region&) override {}
  bool wait(env_core&, int64_t) override { return false; }
};

// Buffers 0 and 1 hold texts, 2 zeros, the others trees; each larger than anything an
// operation reads or writes through an address.
constexpr size_t buffer_bytes = 8192;
constexpr int buffer_count = 6;
constexpr int max_tree_objects = 40;

struct alignas(16) fuzz_buffer {
  uint8_t bytes[buffer_bytes];
};
fuzz_buffer buffers[buffer_count];
text_info infos[4];

const int16_t defined_ops[] = {
    xol_op_start,         xol_op_send,        xol_op_wait_ms,    xol_op_event_multi,
    xol_op_desk_entry,    xol_op_draw,        xol_op_find,       xol_op_origin,
    xol_op_set_state,     xol_op_alert,       xol_op_rubber_box, xol_op_effect_grow,
    xol_op_effect_shrink, xol_op_track_press, xol_op_cell_size,  xol_op_pointer,
    xol_op_pointer_state, xol_op_pick_file,   xol_op_win_create, xol_op_win_open,
    xol_op_win_close,     xol_op_win_delete,  xol_op_win_get,    xol_op_win_set,
    xol_op_screen_lock,   xol_op_win_calc,    xol_op_fix_object,
};

bool takes_tree(int16_t op) {
  return op == xol_op_draw || op == xol_op_find || op == xol_op_origin || op == xol_op_set_state ||
         op == xol_op_track_press || op == xol_op_fix_object;
}

struct generator {
  FuzzedDataProvider& in;

  int pick(int n) { return in.ConsumeIntegralInRange<int>(0, n - 1); }
  // Mostly the small words operations expect, any word now and then.
  int16_t word() {
    switch (pick(4)) {
      case 0:
        return in.ConsumeIntegral<int16_t>();
      case 1:
        return static_cast<int16_t>(pick(12) - 1);
      default:
        return static_cast<int16_t>(pick(700) - 30);
    }
  }
  far_addr text_spec() {
    switch (pick(3)) {
      case 0:
        return far_none;
      case 1:
        return static_cast<far_addr>(pick(0x10000));
      default:
        return reinterpret_cast<far_addr>(buffers[pick(2)].bytes);
    }
  }
  void fill_text(fuzz_buffer& b) {
    std::string s = in.ConsumeRandomLengthString(buffer_bytes - 1);
    std::memset(b.bytes, 0, buffer_bytes);
    std::memcpy(b.bytes, s.data(), s.size());
  }
  void fill_tree(fuzz_buffer& b) {
    std::memset(b.bytes, 0, buffer_bytes);
    auto* t = reinterpret_cast<xol_object*>(b.bytes);
    int n = 1 + pick(max_tree_objects);
    const uint16_t types[] = {
        obj_box, obj_boxed_text, obj_invisible, obj_button, obj_char_box, obj_text, 0, 99};
    for (int i = 0; i < n; i++) {
      xol_object& o = t[i];
      o.next = static_cast<int16_t>(pick(n + 4) - 2);
      o.head = static_cast<int16_t>(pick(n + 4) - 2);
      o.tail = static_cast<int16_t>(pick(n + 4) - 2);
      o.type = types[pick(8)];
      o.flags = static_cast<uint16_t>(in.ConsumeIntegral<uint16_t>() & ~flag_last);
      o.state = in.ConsumeIntegral<uint16_t>();
      switch (o.type) {
        case obj_boxed_text:
          o.spec = pick(4) == 0 ? static_cast<far_addr>(pick(0x10000))
                                : reinterpret_cast<far_addr>(&infos[pick(4)]);
          break;
        case obj_button:
        case obj_text:
          o.spec = text_spec();
          break;
        default:
          o.spec = in.ConsumeIntegral<uint32_t>();
          break;
      }
      o.x = word(), o.y = word(), o.w = word(), o.h = word();
    }
    t[n - 1].flags |= flag_last;
  }
  void fill_all() {
    fill_text(buffers[0]);
    fill_text(buffers[1]);
    std::memset(buffers[2].bytes, 0, buffer_bytes);
    for (int i = 3; i < buffer_count; i++) fill_tree(buffers[i]);
    for (text_info& ti : infos) {
      ti.text = text_spec();
      ti.tmplt = far_none;
      ti.valid = far_none;
      ti.font = word(), ti.reserved1 = word(), ti.just = word(), ti.colour = word();
      ti.reserved2 = word(), ti.thick = word(), ti.text_len = word(), ti.tmplt_len = word();
    }
  }
  void* address(bool tree) {
    switch (pick(5)) {
      case 0:
        return nullptr;
      case 1:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(pick(0x10000)));
      case 2:
        return buffers[2].bytes;
      default:
        return tree ? buffers[3 + pick(buffer_count - 3)].bytes : buffers[pick(2)].bytes;
    }
  }
  void some_input(env_core& core) {
    switch (pick(6)) {
      case 0:
        core.feed_click(pick(700) - 30, pick(440) - 20, static_cast<uint16_t>(pick(4)));
        break;
      case 1:
        core.input_key(in.ConsumeIntegral<uint16_t>());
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
};

void expect_whole(const env_core& core) {
  std::set<int> seen;
  const env_rect screen = core.screen().bounds();
  for (const env_window_info& w : core.windows()) {
    if (w.handle < 1 || w.handle > env_max_windows) std::abort();
    if (!seen.insert(w.handle).second) std::abort();
    for (const env_rect& r : core.visible_rects(w.handle)) {
      if (r.empty() || !(env_intersect(r, screen) == r)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  generator g{in};
  virtual_clock clock;
  silent_frontend frontend;
  env_config config;
  config.effects = false;
  auto core = std::make_unique<env_core>(clock, config);
  core->set_frontend(&frontend);
  core->install();
  int_vectors[int_xol] = env_trap;
  xol_start();
  g.fill_all();
  for (int i = 0; i < 200 && in.remaining_bytes() > 0; i++) {
    if (g.pick(50) == 0) g.fill_all();
    g.some_input(*core);
    int16_t op = g.pick(4) == 0 ? static_cast<int16_t>(g.pick(130) - 2)
                                : defined_ops[g.pick(sizeof defined_ops / sizeof defined_ops[0])];
    for (int16_t& w : xol_int_in) w = g.word();
    // Timers and waits stay short; the clock is not what is looked at here.
    if (op == xol_op_event_multi) xol_int_in[15] = 0;
    if (op == xol_op_wait_ms) xol_int_in[1] = 0;
    for (void*& a : xol_addr_in) a = g.address(takes_tree(op));
    xol_call(op);
    expect_whole(*core);
  }
  int_vectors[int_xol] = nullptr;
  return 0;
}
