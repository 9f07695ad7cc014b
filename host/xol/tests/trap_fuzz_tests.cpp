// The trap under garbage: random opcodes, random control rows, random int_in words and
// addr_in entries that point at real buffers (random trees, random texts, zeros) or at
// nothing, with random raw input in between. Every call must come back, and the
// environment must stay whole: its windows and stack consistent, the screen inside its size.
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "host/xol/tests/env_fixture.h"
#include "host/xol/tests/fake_files.h"
#include "platform/abi/far.h"
#include "platform/interrupts.h"

namespace {

// Buffers 0 and 1 hold texts, 2 zeros, the others trees. Every buffer is larger than anything an
// operation reads or writes through an address: a tree is looked for its last object among 256
// records, texts are read up to a few hundred bytes, the file picker writes 68 and 14 bytes, the
// event wait 16.
constexpr size_t buffer_bytes = 8192;
constexpr int buffer_count = 8;
constexpr int max_tree_objects = 40;

struct alignas(16) fuzz_buffer {
  uint8_t bytes[buffer_bytes];
};

// Static, so that a title pointer the environment keeps stays valid for the whole test.
fuzz_buffer buffers[buffer_count];
text_info infos[4];

class TrapFuzz : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    files.add("C:\\", "README.TXT", false);
    files.add("C:\\", "DOCS", true);
    files.add("C:\\DOCS\\", "A.TXT", false);
    core->set_files(&files);
  }
  void TearDown() override {
    core->set_files(nullptr);
    EnvTest::TearDown();
  }

  std::mt19937 rng{1};
  fake_files files;

  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // Mostly the small words operations expect (handles, fields, object numbers, sizes), any
  // word now and then.
  int16_t word() {
    switch (pick(6)) {
      case 0:
        return static_cast<int16_t>(rng());
      case 1:
      case 2:
        return static_cast<int16_t>(pick(12) - 1);
      case 3:
        return static_cast<int16_t>(pick(45) - 2);
      default:
        return static_cast<int16_t>(pick(700) - 30);
    }
  }

  void fill_text(fuzz_buffer& b) {
    for (size_t i = 0; i + 1 < buffer_bytes; i++) {
      int r = pick(20);
      b.bytes[i] = r == 0 ? 0 : r < 3 ? static_cast<uint8_t>(rng()) : "[]|CD:\\*.?ab 1"[pick(14)];
    }
    b.bytes[buffer_bytes - 1] = 0;
  }

  far_addr text_spec() {
    switch (pick(4)) {
      case 0:
        return far_none;
      case 1:
        return static_cast<far_addr>(pick(0x10000));
      default:
        return reinterpret_cast<far_addr>(buffers[pick(2)].bytes);  // the two text buffers
    }
  }

  // A tree of random objects: links anywhere near the tree, any type, state and size; specs
  // that are looks, small numbers, or the addresses of real texts and text records.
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
      o.flags = static_cast<uint16_t>(rng() & ~flag_last);
      o.state = static_cast<uint16_t>(rng());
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
          o.spec = static_cast<uint32_t>(rng());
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

  // What an operation reads through an address is what its caller hands over: a tree where
  // a tree belongs, a text or a buffer elsewhere. Either may also be missing, a small
  // number, or all zeros.
  void* address(bool tree) {
    switch (pick(6)) {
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
  static bool takes_tree(int16_t op) {
    return op == xol_op_draw || op == xol_op_find || op == xol_op_origin ||
           op == xol_op_set_state || op == xol_op_track_press || op == xol_op_fix_object;
  }

  // Now and then some raw input for the interactions that follow the pointer or wait for
  // keys; without any, they are cancelled when the front end has nothing more to give.
  void some_input() {
    switch (pick(8)) {
      case 0:
        core->feed_click(pick(700) - 30, pick(440) - 20, static_cast<uint16_t>(pick(4)));
        break;
      case 1:
        core->input_key(static_cast<uint16_t>(rng()));
        break;
      case 2:
        core->input_button(true, pick(640), pick(400));
        break;
      case 3:
        core->feed_drag(pick(640), pick(400), pick(700) - 30, pick(440) - 20);
        break;
      default:
        break;
    }
  }

  // The environment is still whole: the stack holds open windows of valid handles once
  // each, and every visible rectangle lies on the screen.
  void expect_whole() {
    std::set<int> seen;
    const env_rect screen = core->screen().bounds();
    for (const env_window_info& w : core->windows()) {
      ASSERT_GE(w.handle, 1);
      ASSERT_LE(w.handle, env_max_windows);
      ASSERT_TRUE(seen.insert(w.handle).second) << "window " << w.handle << " twice";
      for (const env_rect& r : core->visible_rects(w.handle)) {
        ASSERT_FALSE(r.empty());
        ASSERT_EQ(env_intersect(r, screen), r) << "a visible rectangle off the screen";
      }
    }
  }
};

const int16_t defined_ops[] = {
    xol_op_start,         xol_op_send,        xol_op_wait_ms,    xol_op_event_multi,
    xol_op_desk_entry,    xol_op_draw,        xol_op_find,       xol_op_origin,
    xol_op_set_state,     xol_op_alert,       xol_op_rubber_box, xol_op_effect_grow,
    xol_op_effect_shrink, xol_op_track_press, xol_op_cell_size,  xol_op_pointer,
    xol_op_pointer_state, xol_op_pick_file,   xol_op_win_create, xol_op_win_open,
    xol_op_win_close,     xol_op_win_delete,  xol_op_win_get,    xol_op_win_set,
    xol_op_screen_lock,   xol_op_win_calc,    xol_op_fix_object,
};

TEST_F(TrapFuzz, RandomCallsThroughTheGatewayComeBackAndLeaveTheEnvironmentWhole) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    rng.seed(seed);
    fill_all();
    for (int i = 0; i < 4000; i++) {
      if (i % 500 == 0) fill_all();
      some_input();
      int16_t op = pick(4) == 0 ? static_cast<int16_t>(pick(130) - 2)
                                : defined_ops[pick(sizeof defined_ops / sizeof defined_ops[0])];
      for (int16_t& w : xol_int_in) w = word();
      // Timers and waits stay short in virtual time; the clock is not what is tested here.
      if (op == xol_op_event_multi) xol_int_in[15] = 0;
      if (op == xol_op_wait_ms) xol_int_in[1] = 0;
      for (void*& a : xol_addr_in) a = address(takes_tree(op));
      xol_call(op);
      ASSERT_NO_FATAL_FAILURE(expect_whole()) << "seed " << seed << " call " << i << " op " << op;
    }
  }
}

TEST_F(TrapFuzz, RandomControlRowsAreCutToTheGatewaysArrays) {
  int16_t control[5];
  int16_t global[xol_global_words], in[xol_int_in_words];
  void* addr_in[xol_addr_in_count];
  void* addr_out[xol_addr_out_count] = {};
  // Guards after each array: the trap must not write past int_out's seven words.
  struct guarded {
    int16_t words[xol_int_out_words];
    int16_t guard[8];
  } outs{};
  param_block pb{control, global, in, outs.words, addr_in, addr_out};
  uint16_t segment = far_map(&pb, sizeof pb);
  ASSERT_NE(segment, 0);
  for (int i = 0; i < 6000; i++) {
    if (i % 500 == 0) fill_all();
    some_input();
    control[0] =
        pick(3) == 0 ? word() : defined_ops[pick(sizeof defined_ops / sizeof defined_ops[0])];
    for (int k = 1; k < 5; k++) control[k] = word();
    for (int16_t& w : in) w = word();
    if (control[0] == xol_op_event_multi) in[15] = 0;
    if (control[0] == xol_op_wait_ms) in[1] = 0;
    for (void*& a : addr_in) a = address(takes_tree(control[0]));
    for (int16_t& g : outs.guard) g = 0x5A5A;
    cpu_regs regs{};
    regs.cx = 200;
    regs.es = segment;
    int_raise(int_xol, regs);
    for (int16_t g : outs.guard) ASSERT_EQ(g, 0x5A5A) << "written past int_out, op " << control[0];
    ASSERT_NO_FATAL_FAILURE(expect_whole()) << "call " << i << " op " << control[0];
  }
  far_unmap(segment);
}

}  // namespace
