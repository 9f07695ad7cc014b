/*
 * Draws object trees onto the screen and finds the object under a point. Both jobs walk the tree
 * with a callback that gets each object's screen position, and the callback's result says whether
 * to go on into its children. A spec is either a packed look word or an address, depending on the
 * object's type, and addresses pass a plausibility check before they are read.
 */
#include "host/xol/env_render.h"

#include <cstring>

#include "host/xol/env_font.h"

namespace {

bool is_address(far_addr spec) { return spec >= env_lowest_address && spec != far_none; }

// Stops at env_text_max even if no terminating zero was met; null counts as empty.
int text_length(const char* s) {
  return s == nullptr ? 0 : static_cast<int>(strnlen(s, env_text_max));
}

struct look {
  int thick = 0;
  uint16_t colour = 0;
  uint8_t ch = 0;
};

look look_of(far_addr spec) {
  uint32_t w = static_cast<uint32_t>(spec);
  return {look_thick(w), look_colour(w), look_char(w)};
}

// Text at its justification within r, centred from top to bottom.
void draw_text(env_screen& s, const env_rect& r, const char* text, int just, uint16_t colour,
               const env_rect& clip) {
  int n = text_length(text);
  if (n == 0) return;
  int width = n * env_font_w;
  // Text wider than r starts left of it when centred or set right; the clip to r in the last line
  // cuts off what sticks out.
  int x = r.x;
  if (just == just_right) x = r.right() - width;
  if (just == just_centre) x = r.x + (r.w - width) / 2;
  int y = r.y + (r.h - env_font_h) / 2;
  int bg = colour_replace(colour) ? s.white() : -1;
  s.text(x, y, text, n, s.colour(colour_text(colour)), bg, env_intersect(clip, r));
}

// The box of a look: fill, then frame; returns the rectangle the object covers with its frame.
env_rect draw_box(env_screen& s, const env_rect& r, int thick, uint16_t colour, bool filled,
                  const env_rect& clip) {
  if (filled) {
    s.fill_pattern(r, colour_pattern(colour), s.colour(colour_fill(colour)), s.white(), clip);
  }
  uint8_t fc = s.colour(colour_frame(colour));
  if (thick < 0) {
    s.frame(r, -thick, fc, clip);
    return r;
  }
  if (thick > 0) {
    // An outside frame grows the covered area: thickness 2 around 20 by 10 at (5, 5) gives 24 by
    // 14 at (3, 3). Selection, dimming and shadow then work on that larger rectangle.
    env_rect outer{r.x - thick, r.y - thick, r.w + 2 * thick, r.h + 2 * thick};
    s.frame(outer, thick, fc, clip);
    return outer;
  }
  return r;
}

// Paints the object by type, then applies its state to the area covered. The order matters: the
// shadow comes last, so it is neither inverted nor dimmed.
void draw_object(env_screen& s, const xol_object& o, int x, int y, const env_rect& clip) {
  env_rect r{x, y, o.w, o.h};
  env_rect covered = r;
  int thick = 0;
  uint16_t frame_colour = 0x1000;
  switch (o.type) {
    case obj_box:
    case obj_invisible:
    case obj_char_box: {
      look l = look_of(o.spec);
      thick = l.thick;
      frame_colour = l.colour;
      covered = draw_box(s, r, l.thick, l.colour, o.type != obj_invisible, clip);
      if (o.type == obj_char_box && l.ch != 0) {
        char one[2] = {static_cast<char>(l.ch), 0};
        draw_text(s, r, one, just_centre, l.colour, clip);
      }
      break;
    }
    case obj_boxed_text: {
      const text_info* ti = env_spec_info(o.spec);
      // Without a usable text_info no box or text is drawn, but the state effects below still
      // apply to the bare rectangle.
      if (ti == nullptr) break;
      uint16_t colour = static_cast<uint16_t>(ti->colour);
      thick = ti->thick;
      frame_colour = colour;
      covered = draw_box(s, r, ti->thick, colour, true, clip);
      draw_text(s, r, env_spec_text(ti->text), ti->just, colour, clip);
      break;
    }
    case obj_button: {
      // Negative, so the frame lies inside: -1 for a plain button, -3 for one that is both exit
      // and default.
      thick = -(1 + ((o.flags & flag_exit) ? 1 : 0) + ((o.flags & flag_default) ? 1 : 0));
      covered = draw_box(s, r, thick, 0x1100, true, clip);
      draw_text(s, r, env_spec_text(o.spec), just_centre, 0x1100, clip);
      break;
    }
    case obj_text:
      draw_text(s, r, env_spec_text(o.spec), just_left, 0x1100, clip);
      break;
    default:
      return;  // a type this environment does not know shows nothing
  }
  if (o.state & state_selected) s.invert(covered, clip);
  if (o.state & state_disabled) s.dim(covered, clip);
  if (o.state & state_shadowed) {
    int t = thick < 0 ? -thick : thick;
    // An object without a frame gets a shadow as if its frame were 1 wide, so d is 2; a thickness
    // of -3 gives 6.
    int d = 2 * (t == 0 ? 1 : t);
    uint8_t fc = s.colour(colour_frame(frame_colour));
    // The right strip reaches d below the object and so fills the corner; the bottom strip ends at
    // the object's right edge.
    s.fill({covered.right(), covered.y + d, d, covered.h}, fc, clip);
    s.fill({covered.x + d, covered.bottom(), covered.w - d, d}, fc, clip);
  }
}

}  // namespace

const char* env_spec_text(far_addr spec) {
  return is_address(spec) ? reinterpret_cast<const char*>(spec) : nullptr;
}

const text_info* env_spec_info(far_addr spec) {
  // A text_info must also be aligned, since reading one through a misaligned pointer is undefined
  // in C++.
  if (!is_address(spec) || spec % alignof(text_info) != 0) return nullptr;
  return reinterpret_cast<const text_info*>(spec);
}

env_rect env_object_rect(const env_tree& tree, int obj) {
  int x, y;
  if (!tree.origin(obj, x, y)) return {};
  return {x, y, tree.at(obj).w, tree.at(obj).h};
}

void env_draw_tree(env_screen& screen, const env_tree& tree, int start, int depth,
                   const env_rect& clip) {
  env_rect c = env_intersect(clip, screen.bounds());
  if (c.empty()) return;
  tree.walk(start, depth, [&](int obj, int x, int y) {
    draw_object(screen, tree.at(obj), x, y, c);
    return true;
  });
}

int env_find(const env_tree& tree, int start, int depth, int x, int y) {
  int found = -1;
  tree.walk(start, depth, [&](int obj, int ox, int oy) {
    const xol_object& o = tree.at(obj);
    if (!env_rect{ox, oy, o.w, o.h}.contains(x, y)) return false;
    // A later hit replaces an earlier one, so a child wins over its parent and, of overlapping
    // siblings, the one drawn last wins.
    found = obj;
    return true;
  });
  return found;
}
