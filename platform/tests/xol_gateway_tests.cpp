// The gateway: the control row of each operation and where its arguments and results go.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/abi/far.h"
#include "platform/interrupts.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"

namespace {

// The last call, as the shared environment read it from the parameter block.
const xol_fake_call& last() { return xol_fake_calls.back(); }

// Each result word the row gives is 100 and its place: the gateway must copy out exactly
// the ones its operation names.
class XolGateway : public ::testing::Test {
 protected:
  void SetUp() override {
    // These values replace the preset 1, so a returned 100 proves that the answer's own int_out[0]
    // came back.
    xol_fake_install([](const xol_fake_call&, xol_fake_reply& reply) {
      for (int i = 0; i < reply.out_count; i++) reply.out[i] = static_cast<int16_t>(100 + i);
    });
  }
  // Takes the answer away after each case, so that the plain tests below do not meet it.
  void TearDown() override { xol_fake_remove(); }
};

// Only the address of the tree matters to the gateway cases. Neither the gateway nor the answer
// looks inside it, so object numbers beyond its two entries are just words to pass on.
xol_object tree[2];
char text[] = "  Calculator";
char name[14];
int16_t message[8];

// One operation with what the environment should receive. The recorded vectors are cut to the
// counts in the control row, so comparing them with int_in and addr_in also checks those two
// counts; the int_out count has to be given separately.
struct gateway_case {
  const char* what;
  std::function<int16_t()> call;
  int16_t opcode;
  std::vector<int16_t> int_in;
  std::vector<void*> addr_in;
  int16_t int_out_count;
};

TEST_F(XolGateway, EachOperationFillsItsRowAndArguments) {
  int16_t a, b, c, d, e, f;
  // The fields differ within each rectangle and between the two, so a swapped slot shows up. r1
  // belongs in int_in[4..8] and r2 in int_in[9..13], each with its flag first.
  const xol_mouse_rect r1{0, 1, 2, 3, 4}, r2{1, 5, 6, 7, 8};
  // clang-format off
  const std::vector<gateway_case> cases = {
    {"start", [] { return xol_start(); }, 10, {}, {}, 1},
    {"send", [] { return xol_send(3, 16, message); }, 12, {3, 16}, {message}, 1},
    {"wait_ms", [] { return xol_wait_ms(500, 1); }, 24, {500, 1}, {}, 1},
    {"event_multi", [&] { return xol_event_multi(0x33, 1, 1, 1, r1, r2, msg_buf, 0x1234, 2, &a, &b, &c, &d, &e, &f); },
        25, {0x33, 1, 1, 1, 0, 1, 2, 3, 4, 1, 5, 6, 7, 8, 0x1234, 2}, {msg_buf}, 7},
    {"desk_entry", [] { return xol_desk_entry(7, text); }, 35, {7}, {text}, 1},
    {"draw", [] { return xol_draw(tree, 1, 8, 10, 20, 30, 40); }, 42, {1, 8, 10, 20, 30, 40}, {tree}, 1},
    {"find", [] { return xol_find(tree, 0, 8, 5, 6); }, 43, {0, 8, 5, 6}, {tree}, 1},
    {"origin", [&] { return xol_origin(tree, 3, &a, &b); }, 44, {3}, {tree}, 3},
    {"set_state", [] { return xol_set_state(tree, 4, 0, 1, 2, 3, 4, 1, 1); }, 47, {4, 0, 1, 2, 3, 4, 1, 1}, {tree}, 1},
    {"alert", [] { return xol_alert(1, text); }, 52, {1}, {text}, 1},
    {"rubber_box", [&] { return xol_rubber_box(10, 11, 6, 6, &a, &b); }, 70, {10, 11, 6, 6}, {}, 3},
    {"effect_grow", [] { return xol_effect_grow(1, 2, 3, 4, 5, 6, 7, 8); }, 73, {1, 2, 3, 4, 5, 6, 7, 8}, {}, 1},
    {"effect_shrink", [] { return xol_effect_shrink(1, 2, 3, 4, 5, 6, 7, 8); }, 74, {1, 2, 3, 4, 5, 6, 7, 8}, {}, 1},
    {"track_press", [] { return xol_track_press(tree, 5, 1, 0); }, 75, {0, 5, 1, 0}, {tree}, 1},
    {"cell_size", [&] { return xol_cell_size(&a, &b, &c, &d); }, 77, {}, {}, 5},
    {"pointer", [] { return xol_pointer(256, nullptr); }, 78, {256}, {nullptr}, 1},
    {"pointer_state", [&] { return xol_pointer_state(&a, &b, &c, &d); }, 79, {}, {}, 5},
    {"pick_file", [&] { return xol_pick_file(text, name, &a); }, 90, {}, {text, name}, 2},
    {"win_create", [] { return xol_win_create(11, 0, 19, 640, 381); }, 100, {11, 0, 19, 640, 381}, {}, 1},
    {"win_open", [] { return xol_win_open(2, 16, 40, 100, 80); }, 101, {2, 16, 40, 100, 80}, {}, 1},
    {"win_close", [] { return xol_win_close(2); }, 102, {2}, {}, 1},
    {"win_delete", [] { return xol_win_delete(2); }, 103, {2}, {}, 1},
    {"win_get", [&] { return xol_win_get(0, 4, &a, &b, &c, &d); }, 104, {0, 4}, {}, 5},
    {"win_set", [] { return xol_win_set(2, 5, 16, 40, 100, 80); }, 105, {2, 5, 16, 40, 100, 80}, {nullptr}, 1},
    {"win_set_title", [] { return xol_win_set_title(2, text); }, 105, {2, 2, 0, 0, 0, 0}, {text}, 1},
    {"screen_lock", [] { return xol_screen_lock(1); }, 107, {1}, {}, 1},
    {"win_calc", [&] { return xol_win_calc(1, 11, 16, 40, 100, 80, &a, &b, &c, &d); }, 108, {1, 11, 16, 40, 100, 80}, {}, 5},
    {"fix_object", [] { return xol_fix_object(tree, 1); }, 114, {1}, {tree}, 1},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The count is taken before the call because last() would otherwise show the previous case's
    // trap if this one raised none. The assertion on the count therefore has to come before any
    // use of last().
    size_t calls = xol_fake_calls.size();
    EXPECT_EQ(k.call(), 100) << "returns int_out[0]";
    ASSERT_EQ(xol_fake_calls.size(), calls + 1) << "one trap";
    EXPECT_EQ(last().cx, 200);
    EXPECT_EQ(last().dx, 0);
    // Guards the indexing below; a failed assertion also ends the whole test, leaving the
    // remaining cases unrun.
    ASSERT_EQ(last().control.size(), 5u);
    EXPECT_EQ(last().control[0], k.opcode);
    EXPECT_EQ(last().control[2], k.int_out_count);
    // Comparing whole vectors catches a wrong length as well as a wrong word: a draw row giving
    // five words would drop the clip height and fail here.
    EXPECT_EQ(last().in, k.int_in);
    EXPECT_EQ(last().addr, k.addr_in);
  }
}

// Because each word holds 100 plus its index, the expected numbers name the slot that each output
// pointer must be fed from. int_out[0] is the return value, so the first pointer gets 101.
TEST_F(XolGateway, ResultsBeyondTheFirstAreCopiedOut) {
  int16_t x = 0, y = 0, b = 0, s = 0, k = 0, c = 0;
  const xol_mouse_rect none{0, 0, 0, 0, 0};
  EXPECT_EQ(xol_event_multi(0x33, 1, 1, 1, none, none, msg_buf, 0, 0, &x, &y, &b, &s, &k, &c), 100);
  EXPECT_EQ((std::vector<int16_t>{x, y, b, s, k, c}),
            (std::vector<int16_t>{101, 102, 103, 104, 105, 106}));

  int16_t w1, w2, w3, w4;
  xol_win_get(0, 4, &w1, &w2, &w3, &w4);
  EXPECT_EQ((std::vector<int16_t>{w1, w2, w3, w4}), (std::vector<int16_t>{101, 102, 103, 104}));
  xol_win_calc(0, 11, 0, 0, 0, 0, &w1, &w2, &w3, &w4);
  EXPECT_EQ((std::vector<int16_t>{w1, w2, w3, w4}), (std::vector<int16_t>{101, 102, 103, 104}));
  xol_origin(tree, 0, &w1, &w2);
  EXPECT_EQ(w1, 101);
  EXPECT_EQ(w2, 102);
  xol_rubber_box(0, 0, 6, 6, &w1, &w2);
  EXPECT_EQ(w1, 101);
  EXPECT_EQ(w2, 102);
  // Starts at a value the answer does not produce, so that 101 can only come from the copy out of
  // int_out[1].
  int16_t confirmed = -1;
  xol_pick_file(text, name, &confirmed);
  EXPECT_EQ(confirmed, 101);
}

TEST(XolCounts, RowsOnlyForTheOperationsOfTheTable) {
  // Kept by hand, apart from the table in the gateway, so adding or removing a row there means
  // changing this list too.
  const std::vector<int> defined = {10, 12, 24, 25, 35,  42,  43,  44,  47,  52,  70,  73,  74, 75,
                                    77, 78, 79, 90, 100, 101, 102, 103, 104, 105, 107, 108, 114};
  for (int op = 0; op < xol_opcodes; op++) {
    bool is_defined = std::find(defined.begin(), defined.end(), op) != defined.end();
    SCOPED_TRACE(op);
    if (is_defined) {
      // The row's first word is what the environment reads as the opcode, so it must match the
      // row's own index.
      EXPECT_EQ(xol_counts[op][0], op);
    } else {
      for (int i = 0; i < 5; i++) EXPECT_EQ(xol_counts[op][i], 0);
    }
    // The environment reads and writes as many entries as the row says. A count above the array's
    // size would take it past the end, so the limits are checked for undefined rows as well.
    EXPECT_LE(xol_counts[op][1], xol_int_in_words);
    EXPECT_LE(xol_counts[op][2], xol_int_out_words);
    EXPECT_LE(xol_counts[op][3], xol_addr_in_count);
    EXPECT_LE(xol_counts[op][4], xol_addr_out_count);
  }
}

// Shows that xol_call does not clear int_out itself: with no handler, the 42 put there beforehand
// is returned. The values -1 and xol_opcodes lie just outside the valid range at either end and
// give 0 even though int_out[0] still holds 42.
TEST(XolCall, NobodyServingTheTrapLeavesTheResultAlone) {
  int_vectors[int_xol] = nullptr;
  xol_int_out[0] = 42;
  EXPECT_EQ(xol_start(), 42);
  EXPECT_EQ(xol_call(-1), 0);
  EXPECT_EQ(xol_call(xol_opcodes), 0);
}

// The shared environment's reading of the block, against a block laid out by hand.
int16_t hand_control[5] = {xol_op_origin, 1, 3, 1, 0};
int16_t hand_global[xol_global_words];
// The control row gives one int_in word, so the 99s must not turn up in the decoded call. The
// second address below serves the same purpose for addr_in.
int16_t hand_in[xol_int_in_words] = {7, 99, 99};
int16_t hand_out[xol_int_out_words];
void* hand_addr_in[xol_addr_in_count] = {tree, text};
void* hand_addr_out[xol_addr_out_count];
param_block hand_block = {hand_control, hand_global,  hand_in,
                          hand_out,     hand_addr_in, hand_addr_out};
cpu_regs hand_regs;
xol_fake_call hand_call;
xol_fake_reply hand_reply;

// Builds registers that are right except perhaps for the address; DX is 0 from the braces. The
// failure cases then change one thing at a time, so each has a single cause.
cpu_regs regs_for(uint16_t segment, uint16_t offset) {
  cpu_regs r{};
  r.cx = xol_trap_number;
  r.es = segment;
  r.bx = offset;
  return r;
}

TEST(XolFakeDecode, ReadsTheBlockOnlyAsFarAsTheRowSays) {
  uint16_t segment = far_map(&hand_block, sizeof hand_block);
  ASSERT_NE(segment, 0);
  ASSERT_TRUE(xol_fake_decode(regs_for(segment, 0), hand_call, hand_reply));
  // The block can be unmapped before the checks, because the decoded call holds copies of the
  // words, and the reply points at the hand-made arrays rather than into the segment.
  far_unmap(segment);
  EXPECT_EQ(hand_call.op, xol_op_origin);
  EXPECT_EQ(hand_call.control, (std::vector<int16_t>{xol_op_origin, 1, 3, 1, 0}));
  EXPECT_EQ(hand_call.in, std::vector<int16_t>{7});
  EXPECT_EQ(hand_call.addr, std::vector<void*>{tree});
  EXPECT_EQ(hand_call.tree(), tree);
  EXPECT_EQ(hand_reply.out, hand_out);
  EXPECT_EQ(hand_reply.out_count, 3);
  EXPECT_EQ(hand_reply.global, hand_global);
}

TEST(XolFakeDecode, ATrapWithoutAWholeBlockOrWithOtherWordsIsAFailure) {
  uint16_t segment = far_map(&hand_block, sizeof hand_block);
  ASSERT_NE(segment, 0);
  hand_regs = regs_for(segment, 2);  // the block would run past what was handed over
  // The macro wants exactly one non-fatal failure containing the text, which holds because
  // decoding returns after its first complaint.
  EXPECT_NONFATAL_FAILURE(xol_fake_decode(hand_regs, hand_call, hand_reply), "no parameter block");
  hand_regs = regs_for(0, 0);
  EXPECT_NONFATAL_FAILURE(xol_fake_decode(hand_regs, hand_call, hand_reply), "no parameter block");
  hand_regs = regs_for(segment, 0);
  // The address is good again here, so decoding gets as far as comparing the registers.
  hand_regs.cx = 201;
  EXPECT_NONFATAL_FAILURE(xol_fake_decode(hand_regs, hand_call, hand_reply), "CX 201");
  hand_regs = regs_for(segment, 0);
  hand_regs.dx = 1;
  EXPECT_NONFATAL_FAILURE(xol_fake_decode(hand_regs, hand_call, hand_reply), "DX 1");
  far_unmap(segment);
}

// Before its answer a call finds the row's result words cleared and "done" in the first.
TEST(XolFake, RecordsEveryCallAndClearsTheResultsBeforeTheAnswer) {
  std::vector<int16_t> seen;
  // This answer writes nothing. It only copies the words, so seen holds what the handler had put
  // there beforehand.
  xol_fake_install([&seen](const xol_fake_call&, xol_fake_reply& reply) {
    seen.assign(reply.out, reply.out + reply.out_count);
  });
  // Fills the whole array with a value that is neither 0 nor 1. The origin row gives three result
  // words, so the first three become 1, 0, 0 and the fourth must stay 55.
  for (int16_t& w : xol_int_out) w = 55;
  int16_t x, y;
  xol_origin(tree, 1, &x, &y);
  EXPECT_EQ(seen, (std::vector<int16_t>{1, 0, 0}));
  EXPECT_EQ(xol_int_out[3], 55) << "beyond the row's words";
  xol_screen_lock(1);
  ASSERT_EQ(xol_fake_calls.size(), 2u);
  // Two different operations have been recorded by now, so a size of 1 shows that the filter
  // leaves the origin call out.
  EXPECT_EQ(xol_fake_calls_of(xol_op_screen_lock).size(), 1u);
  EXPECT_EQ(xol_fake_calls_of(xol_op_screen_lock)[0].in, std::vector<int16_t>{1});
  // Removing keeps the recorded list, so the size stays 2 after the next, unserved call.
  xol_fake_remove();
  xol_screen_lock(0);
  EXPECT_EQ(xol_fake_calls.size(), 2u) << "nothing served once removed";
}

}  // namespace
