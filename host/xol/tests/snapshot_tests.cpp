// A rendered tree compared with the image kept beside this test. Set
// DESKTRIO_UPDATE_SNAPSHOTS=1 to write the expected image anew after a deliberate change; a
// mismatch leaves the image it got as a .png.actual file beside the expected one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/xol/env_png.h"
#include "host/xol/env_render.h"
#include "host/xol/env_screen.h"

namespace {

// Draws a small fixed object tree on a white off-screen picture and compares the result, pixel by
// pixel, with a stored PNG. The tree is a root with eight children that vary in type, flags and
// state; their texts are static arrays, because the objects hold only addresses and the arrays
// must still exist when the tree is drawn. The test fills in those addresses, draws, optionally
// rewrites the stored image, then reads it back and compares.
char digit_text[] = "7";
char button_text[] = "OK";
char plain_text[] = "Text";
char boxed_text[] = "12.5";
text_info display_info{reinterpret_cast<far_addr>(boxed_text),
                       far_none,
                       far_none,
                       3,
                       6,
                       just_right,
                       0x1176,
                       0,
                       -1,
                       5,
                       5};

// clang-format off
//  next head tail type            flags                                   state                        spec                                   x    y    w    h
xol_object snapshot_tree[] = {
  {-1,  1,   8,  obj_box,        0,                                      state_shadowed,              look_word(0, -2, 0x1264),              8,   8, 144,  80},
  { 2, -1,  -1,  obj_boxed_text, 0,                                      0,                           0,                                     8,   8,  80,  18},
  { 3, -1,  -1,  obj_char_box,   flag_selectable,                        0,                           look_word('7', -1, 0x1170),           96,   8,  16,  19},
  { 4, -1,  -1,  obj_char_box,   flag_selectable,                        state_selected,              look_word('+', -1, 0x1175),          120,   8,  16,  19},
  { 5, -1,  -1,  obj_button,     flag_selectable | flag_exit | flag_default, 0,                      0,                                     8,  34,  48,  20},
  { 6, -1,  -1,  obj_button,     flag_selectable,                        state_disabled,              0,                                    64,  34,  48,  20},
  { 7, -1,  -1,  obj_text,       0,                                      0,                           0,                                     8,  58,  40,  16},
  { 8, -1,  -1,  obj_char_box,   0,                                      0,                           look_word(9, 0, 0x1100),              96,  58,  16,  16},
  { 0, -1,  -1,  obj_char_box,   flag_last,                              0,                           look_word(11, 2, 0x1200),            120,  58,  16,  16},
};
// clang-format on

TEST(Snapshot, RenderedTreeMatchesTheExpectedImage) {
  // The table holds 0 in these four places, so the addresses have to be set before drawing.
  // Objects 4 and 5 share one text and differ in flags and state; the character boxes carry their
  // character in the spec itself and need no address.
  snapshot_tree[1].spec = reinterpret_cast<far_addr>(&display_info);
  snapshot_tree[4].spec = reinterpret_cast<far_addr>(button_text);
  snapshot_tree[5].spec = reinterpret_cast<far_addr>(button_text);
  snapshot_tree[6].spec = reinterpret_cast<far_addr>(plain_text);
  static_cast<void>(digit_text);
  // The root covers 8 to 151 across and 8 to 87 down, which leaves a margin of 8 pixels left and
  // above and 16 right and below, so drawing past its edges shows in the image too.
  env_screen screen(168, 104, 4);
  screen.fill(screen.bounds(), screen.white(), screen.bounds());
  env_draw_tree(screen, env_tree::of(snapshot_tree), 0, 8, screen.bounds());

  const char* src = std::getenv("DESKTRIO_SOURCE_DIR");
  // Has to stop the test here: building a std::string from a null pointer is undefined.
  ASSERT_NE(src, nullptr) << "DESKTRIO_SOURCE_DIR names the source tree";
  std::string expected_path = std::string(src) + "/host/xol/tests/data/tree_snapshot.png";
  // Only whether the variable is set counts, so a value of 0 rewrites the image as well. The test
  // then goes on and compares with the file just written.
  if (std::getenv("DESKTRIO_UPDATE_SNAPSHOTS") != nullptr) {
    ASSERT_TRUE(env_write_png(screen, expected_path));
  }
  env_image expected;
  ASSERT_TRUE(env_read_png(expected_path, expected)) << expected_path;
  env_image got = env_screen_image(screen, screen.bounds());
  // Compares decoded pixels, so a PNG packed differently still matches. The sizes are needed too:
  // 168 by 104 and 104 by 168 both have 17472 pixels.
  bool same =
      expected.width == got.width && expected.height == got.height && expected.rgb == got.rgb;
  if (!same) env_write_png(screen, expected_path + ".actual");
  EXPECT_TRUE(same) << "the rendering differs from " << expected_path << "; see .actual";
}

}  // namespace
