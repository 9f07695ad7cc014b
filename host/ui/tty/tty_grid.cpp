#include "host/ui/tty/tty_grid.h"

#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_layout.h"

namespace {

// A character's box may lie up to half a cell off its cell's and still belong to it.
int cell_of(int pos, int size) {
  int p = pos + size / 2;
  return p >= 0 ? p / size : -1;
}

// How far a layer's grid lies off the screen's: -size/2 to size/2 - 1 pixels. A menu's or a
// dialog's grid lies up to a whole row higher: the frame line above its first row of
// entries has a row of its own, below the menu bar.
int grid_offset(int origin, int size) {
  int o = ((origin % size) + size) % size;
  return o >= size / 2 ? o - size : o;
}
int grid_offset_down(int origin, int size, bool paper) {
  int o = ((origin % size) + size) % size;
  return paper ? (o == 0 ? 0 : o - size) : grid_offset(origin, size);
}

// Pixels beside a character's strokes that may differ from its background while it still
// reads as that character: a frame's column along its box.
constexpr int glyph_tolerance = 16;

constexpr int w = tty_grid::cell_w, h = tty_grid::cell_h;

// The pixels of one cell's box (known: on the screen), with the strokes of the characters
// shown beside it taken away.
struct cell_pixels {
  env_rect band;  // the part of the screen the cell's row shows: the menu bar, or the desk
  // On a menu's or a dialog's layer, its paper: the area less its shadow. Beyond it the cell
  // reads white.
  env_rect paper;
  uint8_t white;
  bool known[h][w];
  uint8_t px[h][w];
  int counts[256];
  int total;
};

}  // namespace

tty_grid::tty_grid(int screen_w, int screen_h)
    : screen_w_(screen_w),
      screen_h_(screen_h),
      cols_(std::max(1, screen_w / cell_w)),
      rows_(std::max(1, screen_h / cell_h)),
      cells_(static_cast<size_t>(cols_) * rows_),
      drawn_(cells_.size()),
      layer_of_(cells_.size(), -1),
      box_(cells_.size()),
      notes_(cells_.size()),
      shown_(cells_.size()) {}

std::vector<tty_layer> tty_layers_of(const env_core& core) {
  std::vector<tty_layer> out;
  // An open menu or a dialog lies over every window, and is read on its own grid: its
  // entries and lines do not lie on the grid of the window below.
  const std::vector<env_dialog_object> objects = core.dialog_objects();
  for (const env_overlay& o : core.overlays()) {
    tty_layer l{o.area, o.origin, {-1, -1}, true, o.shadow};
    for (const env_dialog_object& b : objects) {
      if (b.index == 0 || !env_meets(b.rect, o.area)) continue;  // the paper itself
      l.parts.push_back(b.rect);
      if (b.type == obj_box) l.lists.push_back(b.rect);
      // Buttons, and the boxed arrows that scroll a list.
      const bool button =
          b.type == obj_button || (b.type == obj_char_box && (b.flags & flag_selectable));
      if (!button || !env_meets(b.rect, o.area)) continue;
      l.buttons.push_back(b.rect);
      if (b.flags & flag_default) l.default_button = b.rect;
    }
    out.push_back(l);
  }
  for (const env_window_frame& win : core.window_frames()) {
    env_point close = core.close_box_point(win.handle);
    if (close == env_point{0, 0}) close = {-1, -1};  // none
    tty_layer l{win.outer, {win.work.x, win.work.y}, close};
    // A title bar fills the frame above the work area.
    if (win.work.y - win.outer.y >= env_title_h) l.title_y = core.title_point(win.handle).y;
    out.push_back(l);
  }
  return out;
}

bool tty_grid::set_layers(std::vector<tty_layer> layers) {
  if (layers == layers_) return false;
  layers_ = std::move(layers);
  swaps_known_ = false;
  swap_row_.assign(layers_.size(), -1);
  list_edge_.assign(layers_.size(), -1);
  return true;
}

int tty_grid::grid_y(const tty_layer& l, int row) const {
  return row * cell_h + (row == 0 ? 0 : grid_offset_down(l.origin.y, cell_h, l.paper));
}

int tty_grid::row_on(const tty_layer& l, int y) const {
  const int dy = grid_offset_down(l.origin.y, cell_h, l.paper);
  const int p = y - dy;
  return p >= 0 ? p / cell_h : -1;
}

int tty_grid::col_on(const tty_layer& l, int x) const {
  const int p = x - grid_offset(l.origin.x, cell_w);
  return p >= 0 ? p / cell_w : -1;
}

int tty_grid::source_row(size_t layer, int row) const {
  const int s = layer < swap_row_.size() ? swap_row_[layer] : -1;
  if (s < 0) return row;
  return row == s ? s + 1 : row == s + 1 ? s : row;
}

// A window's title, or its bottom edge, whose row the bottom edge of a menu, a dialog or a
// window over it takes across most of its width while the pixels show the title (the edge)
// below that edge, trades rows with the window's row below it when that row shows nothing but
// the window's background (or lies beyond the window): each keeps a row of its own, one
// row lower than the pixels have it.
void tty_grid::find_swaps(const env_screen& screen) {
  swaps_known_ = true;
  swap_row_.assign(layers_.size(), -1);
  list_edge_.assign(layers_.size(), -1);
  for (size_t i = 0; i < layers_.size(); i++) {
    const tty_layer& l = layers_[i];
    if (l.paper) {
      for (size_t k = 0; k < l.lists.size() && swap_row_[i] < 0; k++) {
        swap_row_[i] = list_swap(l, l.lists[k]);
        if (swap_row_[i] >= 0) list_edge_[i] = static_cast<int>(k);
      }
      continue;
    }
    const int c0 = std::max(0, col_on(l, l.area.x)),
              c1 = std::min(cols_ - 1, col_on(l, l.area.right() - 1));
    struct wanted {
      int y;
      bool title;
    };
    const wanted rows[] = {{l.title_y, true}, {l.area.bottom() - 1, false}};
    for (const wanted& want : rows) {
      if (want.y < 0) continue;
      const int r = row_on(l, want.y);
      if (r < 1 || r + 1 >= rows_ || c1 < c0) continue;
      int taken = 0;
      for (int col = c0; col <= c1; col++) {
        const int x0 = col * cell_w + grid_offset(l.origin.x, cell_w);
        for (size_t j = 0; j < i; j++) {
          const tty_layer& u = layers_[j];
          const bool ends_here = row_on(u, u.area.bottom() - 1) == r;
          const bool over = u.area.x < x0 + cell_w && x0 < u.area.right();
          if (ends_here && over && u.area.bottom() <= want.y) {
            taken++;
            break;
          }
        }
      }
      if (taken * 2 <= c1 - c0 + 1) continue;
      if (want.title && !plain_row(screen, i, r + 1)) continue;
      swap_row_[i] = r;
      break;
    }
  }
}

// The list's top edge lies in the row e of its first line, and the pixels have no row for it:
// the nearest is e - 1, whose contents move up to e - 2, the rows trading places, when e - 2
// lies inside the dialog and holds nothing but what lands in e - 1 and ends above e. Each then
// shows at most half a row higher than the pixels have it; shifting the lines down instead
// would move every line of the list, and its bottom edge, a whole row.
int tty_grid::list_swap(const tty_layer& l, const env_rect& box) const {
  int first = -1;  // the top of its first line
  for (const env_rect& p : l.parts) {
    const bool inside = p.x >= box.x && p.y >= box.y && p.right() <= box.right() &&
                        p.bottom() <= box.bottom() && !(p == box);
    if (inside && (first < 0 || p.y < first)) first = p.y;
  }
  const int e = row_on(l, box.y);
  if (first < 0 || row_on(l, first + cell_h / 2) != e) return -1;
  const int r = e - 2;
  if (r < 1 || r < row_on(l, l.origin.y)) return -1;
  const int y0 = grid_y(l, r), y1 = y0 + cell_h;
  for (const env_rect& p : l.parts) {
    if (p.bottom() <= y0 || p.y >= y1) continue;
    if (row_on(l, p.y + p.h / 2) != e - 1 || p.bottom() > grid_y(l, e)) return -1;
  }
  return r;
}

const env_rect* tty_grid::list_edge_on(size_t layer, int row) const {
  if (layer >= list_edge_.size() || list_edge_[layer] < 0 || row != swap_row_[layer] + 1)
    return nullptr;
  return &layers_[layer].lists[static_cast<size_t>(list_edge_[layer])];
}

// Whether the window's row shows nothing but one colour inside its frame (where no layer
// above it lies).
bool tty_grid::plain_row(const env_screen& screen, size_t layer, int row) const {
  const tty_layer& l = layers_[layer];
  const int y0 = grid_y(l, row);
  const env_rect inside{l.origin.x, l.origin.y, l.area.right() - 1 - l.origin.x,
                        l.area.bottom() - 1 - l.origin.y};
  const env_rect part =
      env_intersect(env_intersect({l.area.x, y0, l.area.w, cell_h}, inside), screen.bounds());
  if (part.empty()) return false;
  int colour = -1;
  for (int y = part.y; y < part.bottom(); y++)
    for (int x = part.x; x < part.right(); x++) {
      bool covered = false;
      for (size_t k = 0; k < layer && !covered; k++) covered = layers_[k].area.contains(x, y);
      if (covered) continue;
      const int px = screen.pixel(x, y);
      if (colour < 0) colour = px;
      if (px != colour) return false;
    }
  return true;
}

// A menu or dialog takes every cell it reaches, its frame's included. A window takes the cells
// whose middle it holds, and those it only reaches (its frame's) where no other holds them: a
// window's edge gives way to the title bar of the window below it. Of the layers whose edge
// only reaches a cell, the one that holds the cell beside it takes it (the window whose row
// it ends), else the topmost. A row a window's title (or edge) has traded shows the row it
// traded with, and gives way to the edge of what lies over the window there.
env_point tty_grid::cell_box(int col, int row, const tty_layer** layer) const {
  const env_rect shows = band(row);
  auto box_on = [&](size_t i, int c) {
    const tty_layer& l = layers_[i];
    return env_point{c * cell_w + grid_offset(l.origin.x, cell_w), grid_y(l, source_row(i, row))};
  };
  auto meets = [&](size_t i, env_point box) {
    return env_meets(env_intersect({box.x, box.y, cell_w, cell_h}, shows), layers_[i].area);
  };
  auto holds = [&](size_t i, env_point box) {
    const tty_layer& l = layers_[i];
    return meets(i, box) && (l.paper || l.area.contains(box.x + cell_w / 2, box.y + cell_h / 2));
  };
  size_t edges[4];
  size_t n_edges = 0;
  // The layer that holds the cell at c, or none; the edges that reach it, topmost first.
  auto holder = [&](int c, bool note_edges) {
    bool edged = false;
    for (size_t i = 0; i < layers_.size(); i++) {
      const env_point box = box_on(i, c);
      if (holds(i, box)) return edged && swap_row_[i] == row ? layers_.size() : i;
      if (!meets(i, box)) continue;
      edged = true;
      if (note_edges && n_edges < std::size(edges)) edges[n_edges++] = i;
    }
    return layers_.size();
  };
  size_t held = holder(col, true);
  if (held == layers_.size() && n_edges > 0) {
    held = edges[0];
    for (size_t k = 0; k < n_edges && n_edges > 1; k++) {
      const size_t i = edges[k];
      if ((col > 0 && holder(col - 1, false) == i) ||
          (col + 1 < cols_ && holder(col + 1, false) == i)) {
        held = i;
        break;
      }
    }
  }
  if (held == layers_.size()) {
    *layer = nullptr;
    return {col * cell_w, row * cell_h};
  }
  *layer = &layers_[held];
  return box_on(held, col);
}

// The menu bar is the top row, whole: its pixels (separator included) show in no other row,
// so that the row below shows the desk's top, the frame of a menu dropped from the bar.
env_rect tty_grid::band(int row) const {
  const int bar = std::min(env_menu_bar_h, screen_h_);
  return row == 0 ? env_rect{0, 0, screen_w_, bar} : env_rect{0, bar, screen_w_, screen_h_ - bar};
}

env_point tty_grid::cell_centre(int col, int row) const {
  const tty_layer* layer = nullptr;
  env_point p = cell_box(col, row, &layer);
  if (layer != nullptr && layer->paper) {
    // A dialog's button is pressed in its middle from any cell of its label's row, wherever
    // its frame lies; a list's top edge moved up a row is the edge.
    const size_t li = static_cast<size_t>(layer - layers_.data());
    const int from = source_row(li, row);
    for (const env_rect& b : layer->buttons) {
      if (col >= col_on(*layer, b.x) && col <= col_on(*layer, b.right() - 1) &&
          from == row_on(*layer, b.y + b.h / 2))
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    const env_rect* edge = list_edge_on(li, row);
    if (edge != nullptr && col >= col_on(*layer, edge->x) &&
        col <= col_on(*layer, edge->right() - 1))
      return {std::clamp(p.x + cell_w / 2, edge->x, edge->right() - 1), edge->y};
  }
  // The middle of what the cell shows of its box, and of its layer there: a press on a
  // window's edge presses the window, not what lies beside it.
  env_rect shows = env_intersect({p.x, p.y, cell_w, cell_h}, band(row));
  if (layer != nullptr && env_meets(shows, layer->area)) shows = env_intersect(shows, layer->area);
  if (shows.empty()) shows = band(row);
  return {std::clamp(shows.x + shows.w / 2, 0, screen_w_ - 1),
          std::clamp(shows.y + shows.h / 2, 0, screen_h_ - 1)};
}

void tty_grid::glyph_drawn(int x, int y, uint8_t ch) {
  const uint8_t* rows = env_glyph(ch);
  bool ink = false;
  for (int r = 0; r < env_font_h; r++) ink = ink || rows[r] != 0;
  if (!ink) return;  // a blank is drawn from the pixels like any other empty cell
  int col = cell_of(x, cell_w), row = cell_of(y, cell_h);
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  notes& ns = notes_[static_cast<size_t>(row) * cols_ + col];
  std::array<note, notes_per_cell> older = ns.n;
  ns.n[0] = {static_cast<int16_t>(x), static_cast<int16_t>(y), ch};
  int keep = 1;
  for (int i = 0; i < ns.count && keep < notes_per_cell; i++) {
    // The same character at the same place once; another one there is kept, for it shows
    // again when what covered it goes (a menu's text over a window's).
    if (older[i].x == x && older[i].y == y && older[i].ch == ch) continue;
    ns.n[keep++] = older[i];
  }
  ns.count = keep;
}

// Whether the pixels at the note's place show its character: every pixel of a stroke in one
// colour and the rest of its rows in another (but for a column's worth: a frame beside it).
// The font's blank rows above and below may hold anything: text often sits in a box lower
// than itself.
bool tty_grid::verify(const env_screen& screen, const note& n, bool dimmed, size_t above,
                      shown_glyph& out) const {
  const uint8_t* rows = env_glyph(n.ch);
  int fg = -1;
  int counts[256] = {};
  int blanks = 0, strokes = 0, strokes_seen = 0;
  auto covered = [&](int x, int y) {
    for (size_t l = 0; l < above; l++)
      if (layers_[l].area.contains(x, y)) return true;
    return false;
  };
  for (int r = 0; r < env_font_h; r++) {
    int sy = n.y + r;
    if (rows[r] == 0 || sy < 0 || sy >= screen.height()) continue;
    for (int c = 0; c < env_font_w; c++) {
      int sx = n.x + c;
      if (sx < 0 || sx >= screen.width()) continue;
      const bool stroke = (rows[r] >> (7 - c)) & 1;
      strokes += stroke ? 1 : 0;
      if (covered(sx, sy)) continue;
      strokes_seen += stroke ? 1 : 0;
      uint8_t px = screen.pixel(sx, sy);
      if (dimmed && ((sx + sy) & 1) == 0) {
        if (px != screen.white()) return false;
        continue;
      }
      if ((rows[r] >> (7 - c)) & 1) {
        if (fg < 0) fg = px;
        if (px != fg) return false;
      } else {
        counts[px]++;
        blanks++;
      }
    }
  }
  if (fg < 0 || strokes_seen * 4 < strokes) return false;
  int bg = 0;
  for (int i = 1; i < 256; i++)
    if (counts[i] > counts[bg]) bg = i;
  if (bg == fg || blanks - counts[bg] > glyph_tolerance) return false;
  out = {true, dimmed, n.x, n.y, n.ch, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
  return true;
}

void tty_grid::update(const env_screen& screen, const env_rect& changed) {
  env_rect r = env_intersect(changed, screen.bounds());
  if (r.empty()) return;
  if (!swaps_known_) find_swaps(screen);
  // The cells whose boxes (on any layer's grid) the change reaches, one more around them
  // (line art looks at its neighbours' pixels), and one more again for the characters whose
  // boxes reach into those.
  int gc0 = std::max(0, r.x / cell_w - 3), gc1 = std::min(cols_, r.right() / cell_w + 4);
  int gr0 = std::max(0, r.y / cell_h - 3), gr1 = std::min(rows_, r.bottom() / cell_h + 4);
  for (int row = gr0; row < gr1; row++) {
    for (int col = gc0; col < gc1; col++) {
      size_t i = static_cast<size_t>(row) * cols_ + col;
      shown_[i] = {};
      const tty_layer* layer = nullptr;
      const env_point box = cell_box(col, row, &layer);
      layer_of_[i] = layer == nullptr ? -1 : static_cast<int>(layer - layers_.data());
      box_[i] = box;
      // The notes of the cells around that lie nearest this one on its layer's grid, of
      // characters drawn on that layer (the menu bar's are not a window's below it).
      const int ox = box.x - col * cell_w, oy = box.y - row * cell_h;
      const size_t layer_index = layer == nullptr ? layers_.size() : layer - layers_.data();
      auto layer_of_note = [&](const note& n) {
        for (size_t l = 0; l < layers_.size(); l++)
          if (layers_[l].area.contains(n.x + env_font_w / 2, n.y + env_font_h / 2)) return l;
        return layers_.size();
      };
      bool found = false;
      for (int dr : {0, -1, 1}) {
        for (int dc : {0, -1, 1}) {
          int nc = col + dc, nr = row + dr;
          if (found || nc < 0 || nr < 0 || nc >= cols_ || nr >= rows_) continue;
          const notes& ns = notes_[static_cast<size_t>(nr) * cols_ + nc];
          for (int k = 0; k < ns.count && !found; k++) {
            const note& n = ns.n[k];
            if (cell_of(n.x - ox, cell_w) != col || cell_of(n.y - oy, cell_h) != row) continue;
            if (layer_of_note(n) != layer_index) continue;
            found = verify(screen, n, false, layer_index, shown_[i]) ||
                    verify(screen, n, true, layer_index, shown_[i]);
          }
        }
      }
    }
  }
  // Cells beside the change whose character came or went change as well.
  for (int row = gr0; row < gr1; row++) {
    for (int col = gc0; col < gc1; col++) {
      size_t i = static_cast<size_t>(row) * cols_ + col;
      const shown_glyph& g = shown_[i];
      drawn_[i] = g.valid ? tty_cell{g.ch, g.fg, g.bg, g.dim} : classify(screen, col, row);
    }
    settle_row(screen, row);
    dress_row(screen, row);
  }
}

void tty_grid::settle_row(const env_screen& screen, int row) {
  const size_t first = static_cast<size_t>(row) * cols_;
  for (int col = 0; col < cols_; col++) cells_[first + col] = drawn_[first + col];
  constexpr uint16_t down = tty_arm_up | tty_arm_down;
  for (int col = 0; col < cols_; col++) {
    const size_t t = first + col;
    if (!shown_[t].valid) continue;
    const tty_cell& text = drawn_[t];
    for (int dir : {-1, 1}) {
      for (int k = col + dir; k >= 0 && k < cols_; k += dir) {
        const size_t i = first + k;
        if (shown_[i].valid || layer_of_[i] != layer_of_[t]) break;
        const tty_cell& d = drawn_[i];
        const uint16_t kind = d.code & tty_kind_mask;
        if (kind == tty_line && (d.code & down) != 0) {
          // A corner whose line runs on towards the text is the side of the text's frame;
          // another one belongs to something else.
          const uint16_t towards = dir < 0 ? tty_arm_right : tty_arm_left;
          if (d.code & towards) {
            cells_[i] = {static_cast<uint16_t>(tty_line | (d.code & down)), d.fg, d.bg};
          }
          break;
        }
        if (kind == tty_line || kind == tty_half || (d.code == ' ' && d.bg == text.bg) ||
            (d.code == ' ' && behind_text(screen, i, shown_[t], text.bg)) ||
            (kind == tty_shade && shown_[t].dim && dimmed_ink(screen, i, text.fg))) {
          cells_[i] = {' ', text.fg, text.bg};
        } else {
          break;
        }
      }
    }
  }
}

// Whether the cell's pixels of the ink are all dimmed ones, as a disabled object's frame
// shows beside its dimmed label: every other pixel left of them, the rest white.
bool tty_grid::dimmed_ink(const env_screen& screen, size_t cell, uint8_t ink) const {
  const env_point at = box_[cell];
  const env_rect part =
      env_intersect({at.x, at.y, cell_w, cell_h},
                    env_intersect(screen.bounds(), band(static_cast<int>(cell) / cols_)));
  int inked = 0;
  for (int y = part.y; y < part.bottom(); y++)
    for (int x = part.x; x < part.right(); x++) {
      if (screen.pixel(x, y) != ink) continue;
      if (((x + y) & 1) == 0) return false;
      inked++;
    }
  return inked > 0;
}

// Whether the cell's pixels beside the character, in the rows its box spans, are all of the
// character's background (a list's entry shown selected, whose black runs on past its text
// in a row that holds the list's frame as well).
bool tty_grid::behind_text(const env_screen& screen, size_t cell, const shown_glyph& g,
                           uint8_t bg) const {
  const env_point at = box_[cell];
  const env_rect part =
      env_intersect(env_intersect({at.x, g.y, cell_w, env_font_h}, {at.x, at.y, cell_w, cell_h}),
                    env_intersect(screen.bounds(), band(static_cast<int>(cell) / cols_)));
  if (part.h * 3 < cell_h) return false;
  for (int y = part.y; y < part.bottom(); y++)
    for (int x = part.x; x < part.right(); x++)
      if (screen.pixel(x, y) != bg) return false;
  return true;
}

// What a window's or a dialog's own parts look like, whatever their pixels make of the cells
// they share with what lies beside them:
// - a title row: the frame's sides and the close box's edge as plain lines, the close box, the
//   title; the title bar's bottom line and anything else blank;
// - a window's bottom edge: a line, with its corners;
// - a dialog's button: its label between brackets on the row of its label, the rest of its
//   frame blank; the button Return chooses with its label bold and pointed at, "[< OK >]"
//   ("<OK>" where the label fills it).
void tty_grid::dress_row(const env_screen& screen, int row) {
  const uint16_t across = tty_arm_left | tty_arm_right, down = tty_arm_up | tty_arm_down;
  const uint8_t black = screen.black(), white = screen.white();
  for (int col = 0; col < cols_; col++) {
    const size_t i = static_cast<size_t>(row) * cols_ + col;
    if (layer_of_[i] < 0 || shown_[i].valid) continue;
    const size_t li = static_cast<size_t>(layer_of_[i]);
    const tty_layer& l = layers_[li];
    const int from = source_row(li, row);
    tty_cell& cell = cells_[i];
    const uint16_t kind = cell.code & tty_kind_mask;
    if (!l.paper) {
      const int c0 = col_on(l, l.area.x), c1 = col_on(l, l.area.right() - 1);
      if (l.title_y >= 0 && from == row_on(l, l.title_y)) {
        const int half = (env_title_h - 2) / 2;
        const int box_col = l.close_box.x >= 0 ? col_on(l, l.close_box.x) : -1;
        const bool box = box_col >= 0 && box_col < cols_ &&
                         cells_[static_cast<size_t>(row) * cols_ + box_col].code == tty_close_box;
        if (col == c0 || col == c1) {
          if (kind == tty_line) cell.code = tty_line | down;
        } else if (box && col == col_on(l, l.close_box.x + half)) {
          cell = {static_cast<uint16_t>(tty_line | down), black, white};
        } else if (kind == tty_line || kind == tty_half) {
          cell = {' ', cell.fg, cell.bg};
        }
      } else if (from == row_on(l, l.area.bottom() - 1) && col >= c0 && col <= c1) {
        const uint16_t arms = col == c0   ? tty_arm_up | tty_arm_right
                              : col == c1 ? tty_arm_up | tty_arm_left
                                          : across;
        cell = {static_cast<uint16_t>(tty_line | arms), black, cell.bg};
      }
      continue;
    }
    // A list's top edge on the row above its first line's, and in that row the sides only.
    const env_rect* edge = list_edge_on(li, row);
    const env_rect* below = list_edge_on(li, row - 1);
    const env_rect* list = edge != nullptr ? edge : below;
    if (list != nullptr && col >= col_on(l, list->x) && col <= col_on(l, list->right() - 1)) {
      const int c0 = col_on(l, list->x), c1 = col_on(l, list->right() - 1);
      if (edge != nullptr) {
        const uint16_t arms = col == c0   ? tty_arm_right | tty_arm_down
                              : col == c1 ? tty_arm_left | tty_arm_down
                                          : across;
        cell = {static_cast<uint16_t>(tty_line | arms), black, white};
      } else if (kind == tty_line && (col == c0 || col == c1)) {
        cell.code = tty_line | down;
      } else if (kind == tty_line || kind == tty_half) {
        cell = {' ', cell.fg, cell.bg};
      }
      continue;
    }
    for (const env_rect& b : l.buttons) {
      const int b0 = col_on(l, b.x), b1 = col_on(l, b.right() - 1);
      if (col < b0 || col > b1) continue;
      const bool chosen = b == l.default_button;
      if (from == row_on(l, b.y + b.h / 2)) {
        const uint8_t inside = screen.pixel(b.x + b.w / 2, b.y + b.h / 2 - env_font_h / 2);
        if (col == b0 || col == b1) {
          // The one Return chooses, its label filling it: pointed at by its brackets.
          const int inner = col == b0 ? col + 1 : col - 1;
          const bool full =
              inner >= 0 && inner < cols_ && shown_[static_cast<size_t>(row) * cols_ + inner].valid;
          const char mark = chosen && full ? (col == b0 ? '<' : '>') : (col == b0 ? '[' : ']');
          cell = {static_cast<uint16_t>(mark), black, white};
        } else if (chosen && (col == b0 + 1 || col == b1 - 1) && cell.code == ' ') {
          cell = {static_cast<uint16_t>(col == b0 + 1 ? '<' : '>'), black, inside};
          cell.bold = true;
        } else if (kind != 0 || cell.code == ' ') {
          cell = {' ', black, inside};
        }
      } else if (from >= row_on(l, b.y) && from <= row_on(l, b.bottom() - 1) &&
                 (kind == tty_line || kind == tty_half)) {
        cell = {' ', black, white};
      }
    }
  }
  // The chosen button's label, bold.
  for (int col = 0; col < cols_; col++) {
    const size_t i = static_cast<size_t>(row) * cols_ + col;
    if (layer_of_[i] < 0 || !shown_[i].valid) continue;
    const size_t li = static_cast<size_t>(layer_of_[i]);
    const tty_layer& l = layers_[li];
    const env_rect& b = l.default_button;
    if (!l.paper || b.empty() || source_row(li, row) != row_on(l, b.y + b.h / 2)) continue;
    cells_[i].bold = col > col_on(l, b.x) && col < col_on(l, b.right() - 1);
  }
}

namespace {

void read_cell(const env_screen& screen, env_point at, cell_pixels& c) {
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      bool on = c.band.contains(at.x + x, at.y + y);
      c.known[y][x] = on;
      c.px[y][x] = on ? screen.pixel(at.x + x, at.y + y) : 0;
    }
  }
}

// Thin lines of one colour through a cell, found where they cross its edges: an arm goes on
// into the neighbouring cell. A line is at most max_thick pixels thick; more is the edge of
// an area, not a line.
struct line_arms {
  uint16_t arms = 0;
  int row0 = -1, row1 = -1;  // the rows of the horizontal arms
  int col0 = -1, col1 = -1;  // the columns of the vertical arms
};

constexpr int max_thick = 3;
constexpr int max_thick_paper = 6;  // a dialog's frame with its shadow below
constexpr int arm_len = 3;          // pixels of the line inside the cell at its edge

line_arms find_arms(const env_screen& screen, env_point at, const cell_pixels& c, int colour,
                    int thickest) {
  auto is = [&](int x, int y) {  // cell coordinates; outside the cell, the screen's pixels
    // Compared unsigned so that g++'s bounds check in a Release build sees the index held.
    if (static_cast<unsigned>(x) < unsigned{w} && static_cast<unsigned>(y) < unsigned{h})
      return c.known[y][x] && c.px[y][x] == colour;
    int sx = at.x + x, sy = at.y + y;
    if (!c.band.contains(sx, sy)) return false;
    if (!c.paper.empty() && !c.paper.contains(sx, sy)) return colour == c.white;
    return screen.pixel(sx, sy) == colour;
  };
  line_arms out;
  int rows = 0, cols = 0;
  // An arm runs arm_len pixels inside the cell up to its edge and on into the neighbour, or
  // starts on the cell's last pixel and runs arm_len into the neighbour (a frame's corner on
  // the boundary of two cells).
  // On a menu's or a dialog's paper an arm must still be a line beyond the cell, not the edge
  // of an area of its colour (an entry shown selected, black, below a menu's frame): the row
  // or column beyond is mostly of another colour.
  auto area_beyond = [&](int x, int y) {
    if (c.paper.empty()) return false;
    int n = 0;
    if (y < 0 || y >= h) {
      for (int k = 0; k < w; k++) n += is(k, y) ? 1 : 0;
      return n * 4 >= w * 3;
    }
    for (int k = 0; k < h; k++) n += is(x, k) ? 1 : 0;
    return n * 4 >= h * 3;
  };
  auto run = [&](int x, int y, int dx, int dy) {
    for (int k = 0; k <= arm_len; k++) {
      const int px = x + k * dx, py = y + k * dy;
      if (!is(px, py)) return false;
      const bool beyond = px < 0 || px >= w || py < 0 || py >= h;
      if (beyond && area_beyond(px, py)) return false;
    }
    return true;
  };
  for (int y = 0; y < h; y++) {
    bool left = run(-1, y, 1, 0) || run(0, y, -1, 0);
    bool right = run(w, y, -1, 0) || run(w - 1, y, 1, 0);
    if (!left && !right) continue;
    out.arms |= (left ? tty_arm_left : 0) | (right ? tty_arm_right : 0);
    if (out.row0 < 0) out.row0 = y;
    out.row1 = y;
    rows++;
  }
  for (int x = 0; x < w; x++) {
    bool up = run(x, -1, 0, 1) || run(x, 0, 0, -1);
    bool down = run(x, h, 0, -1) || run(x, h - 1, 0, 1);
    if (!up && !down) continue;
    out.arms |= (up ? tty_arm_up : 0) | (down ? tty_arm_down : 0);
    if (out.col0 < 0) out.col0 = x;
    out.col1 = x;
    cols++;
  }
  if (rows > thickest || out.row1 - out.row0 >= thickest) {
    out.arms &= static_cast<uint16_t>(~(tty_arm_left | tty_arm_right));
    out.row0 = out.row1 = -1;
  }
  if (cols > thickest || out.col1 - out.col0 >= thickest) {
    out.arms &= static_cast<uint16_t>(~(tty_arm_up | tty_arm_down));
    out.col0 = out.col1 = -1;
  }
  return out;
}

// Whether the lines are the edge of an object that fills the rest of the cell in one colour,
// different from what lies across the edge; *fill is that colour.
bool object_edge(const env_screen& screen, env_point at, const cell_pixels& c, const line_arms& a,
                 int line_colour, int* fill) {
  constexpr int near = 3;  // how close to the cell's edge an object's frame may lie
  // The object's fill is read in the middle of the cell, clear of its frame and of one on
  // the far side (the next object's, or its own bottom).
  const int y0 = near, y1 = h - near, x0 = near, x1 = w - near;
  int across_y = 0, across_x = 0;
  const bool hz = a.row0 >= 0, vt = a.col0 >= 0;
  if (hz) {
    if (a.row1 < near) {
      across_y = -1;
    } else if (a.row0 >= h - near) {
      across_y = h;
    } else {
      return false;
    }
  }
  if (vt) {
    if (a.col1 < near) {
      across_x = -1;
    } else if (a.col0 >= w - near) {
      across_x = w;
    } else {
      return false;
    }
  }
  // One colour, or one with sparse dots of another (the one-plane calculator's dark panel).
  int counts[256] = {}, n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      if (!c.known[y][x]) continue;
      counts[c.px[y][x]]++;
      n++;
    }
  int colour = 0;
  for (int i = 1; i < 256; i++)
    if (counts[i] > counts[colour]) colour = i;
  if (n == 0 || n < (x1 - x0) * (y1 - y0) / 2 || colour == line_colour) return false;
  if ((n - counts[colour]) * 5 > n) return false;
  // Across the edge the same colour again: a line between two alike areas stays a line. A
  // line that only comes in from one side and ends here is the end of a neighbour's outline.
  const uint16_t across = tty_arm_left | tty_arm_right, down = tty_arm_up | tty_arm_down;
  const bool h_through = (a.arms & across) == across, v_through = (a.arms & down) == down;
  auto same_beyond = [&](bool along_x, int fixed, int from, int to) {
    for (int i = from; i < to; i++) {
      int x = at.x + (along_x ? i : fixed), y = at.y + (along_x ? fixed : i);
      if (!c.band.contains(x, y) || screen.pixel(x, y) != colour) return false;
    }
    return true;
  };
  if (hz && h_through && same_beyond(true, across_y, x0, x1)) return false;
  if (vt && v_through && same_beyond(false, across_x, y0, y1)) return false;
  // A corner with the same colour outside it as inside: a box's corner on a ground of its
  // own colour (a white list on the one-plane screen's white panel).
  if (hz && vt && same_beyond(true, across_y, x0, x1) && same_beyond(false, across_x, y0, y1))
    return false;
  *fill = colour;
  return true;
}

}  // namespace

tty_cell tty_grid::classify(const env_screen& screen, int col, int row) const {
  const tty_layer* layer = nullptr;
  const env_point at = cell_box(col, row, &layer);
  if (layer != nullptr && layer->close_box.x >= 0 &&
      env_rect{at.x, at.y, w, h}.contains(layer->close_box.x, layer->close_box.y)) {
    // Still showing: white in the middle, the square's sides black.
    env_point p = layer->close_box;
    uint8_t white = screen.white(), black = screen.black();
    if (screen.pixel(p.x, p.y) == white && screen.pixel(p.x - 5, p.y) == black &&
        screen.pixel(p.x + 4, p.y) == black) {
      return {tty_close_box, black, white};
    }
  }
  cell_pixels c;
  c.band = env_intersect(band(row), screen.bounds());
  c.paper = {};
  c.white = screen.white();
  if (layer != nullptr && layer->paper) {
    const env_rect& a = layer->area;
    c.paper = {a.x, a.y, a.w - layer->shadow, a.h - layer->shadow};
  }
  read_cell(screen, at, c);
  if (!c.paper.empty()) {
    // Beside a menu or a dialog, under its shadow, and in the part of its cell that another
    // row shows: paper. A cell that holds nothing of it but shadow is the shadow's shade.
    int on_paper = 0, shadow = 0;
    uint8_t shadow_colour = screen.black();
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int sx = at.x + x, sy = at.y + y;
        if (!screen.bounds().contains(sx, sy)) continue;
        if (c.known[y][x] && c.paper.contains(sx, sy)) {
          on_paper++;
          continue;
        }
        if (c.known[y][x] && layer->area.contains(sx, sy) && c.px[y][x] != screen.white()) {
          shadow++;
          shadow_colour = c.px[y][x];
        }
        c.known[y][x] = true;
        c.px[y][x] = screen.white();
      }
    if (on_paper == 0 && shadow > 0) return {tty_shade | 1, shadow_colour, screen.white()};
  }
  for (int dr = -1; dr <= 1; dr++) {
    for (int dc = -1; dc <= 1; dc++) {
      int nc = col + dc, nr = row + dr;
      if (nc < 0 || nr < 0 || nc >= cols_ || nr >= rows_) continue;
      const shown_glyph& g = glyph_at(nc, nr);
      if (!g.valid) continue;
      // The character's strokes are taken away: what lies under them is its background.
      const uint8_t* rows = env_glyph(g.ch);
      env_rect box = env_intersect({g.x, g.y, env_font_w, env_font_h}, {at.x, at.y, w, h});
      for (int y = box.y; y < box.bottom(); y++)
        for (int x = box.x; x < box.right(); x++)
          if ((rows[y - g.y] >> (7 - (x - g.x))) & 1) c.px[y - at.y][x - at.x] = g.bg;
    }
  }
  std::fill(std::begin(c.counts), std::end(c.counts), 0);
  c.total = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (c.known[y][x]) {
        c.counts[c.px[y][x]]++;
        c.total++;
      }
  if (c.total == 0) return {' ', 15, screen.pixel(at.x + w / 2, at.y + h / 2)};
  int bg = 0;
  for (int i = 1; i < 256; i++)
    if (c.counts[i] > c.counts[bg]) bg = i;
  // A menu's or a dialog's paper is its background, however much of the cell its frame and
  // shadow fill: the frame is the line on it.
  const bool on_paper = layer != nullptr && layer->paper;
  if (on_paper && c.counts[screen.white()] > 0) bg = screen.white();
  int fg = bg == 0 ? 1 : 0;
  for (int i = 0; i < 256; i++)
    if (i != bg && c.counts[i] > c.counts[fg]) fg = i;
  const auto b = static_cast<uint8_t>(bg);
  if (c.counts[fg] == 0) return {' ', static_cast<uint8_t>(fg), b};

  // Thin lines, in either of the two colours after the background; or a frame's black line
  // along the row below a panel, where the desktop's two colours come after it (a window's
  // bottom edge).
  int second = -1;
  for (int i = 0; i < 256; i++)
    if (i != bg && i != fg && c.counts[i] > 0 && (second < 0 || c.counts[i] > c.counts[second]))
      second = i;
  const int black = screen.black();
  const int third =
      black != bg && black != fg && black != second && c.counts[black] > 0 ? black : -1;

  // A fine pattern changes colour often along its rows.
  const auto f = static_cast<uint8_t>(fg);
  int changes = 0, rows_seen = 0;
  for (int y = 0; y < h; y++) {
    int last = -1;
    bool any = false;
    for (int x = 0; x < w; x++) {
      if (!c.known[y][x]) continue;
      any = true;
      if (last >= 0 && c.px[y][x] != last) changes++;
      last = c.px[y][x];
    }
    rows_seen += any ? 1 : 0;
  }
  const int share = c.counts[fg] * 100 / c.total;  // of the second colour, at most 50
  const bool patterned = rows_seen > 0 && changes >= 2 * rows_seen && share >= 10;

  // Last, a line in the cell's most common colour, beside a fine pattern of it and another
  // (a window's black edge on the one-plane desktop's dots).
  for (int colour : {fg, second, third, patterned ? bg : -1}) {
    if (colour < 0) continue;
    const auto other = static_cast<uint8_t>(colour == bg ? fg : bg);
    if (colour == third) {
      line_arms a = find_arms(screen, at, c, colour, max_thick);
      const uint16_t across = tty_arm_left | tty_arm_right;
      if (a.arms != across) continue;
      return {static_cast<uint16_t>(tty_line | across), static_cast<uint8_t>(colour), b};
    }
    // On a menu's or a dialog's paper a frame is a frame (its buttons are white on white).
    const bool paper = on_paper;
    line_arms a = find_arms(screen, at, c, colour, paper ? max_thick_paper : max_thick);
    if (a.arms == 0) continue;
    int fill = 0;
    if (!paper && object_edge(screen, at, c, a, colour, &fill)) {
      return {' ', static_cast<uint8_t>(colour), static_cast<uint8_t>(fill)};
    }
    uint16_t arms = a.arms;
    // A line that only ends here is drawn through.
    const uint16_t across = tty_arm_left | tty_arm_right, down = tty_arm_up | tty_arm_down;
    if (!(arms & down)) arms = across;
    if (!(arms & across)) arms = down;
    return {static_cast<uint16_t>(tty_line | arms), static_cast<uint8_t>(colour), other};
  }

  if (patterned) {
    return {static_cast<uint16_t>(tty_shade | (share < 35 ? 1 : 2)), f, b};
  }

  // Two colours in halves.
  if (share >= 25) {
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        if (!c.known[y][x] || c.px[y][x] != f) continue;
        (y < h / 2 ? top : bottom)++;
        (x < w / 2 ? left : right)++;
      }
    int n = c.counts[fg];
    if (top * 10 >= n * 9) return {tty_half | 1, f, b};
    if (bottom * 10 >= n * 9) return {tty_half | 2, f, b};
    if (left * 10 >= n * 9) return {tty_half | 3, f, b};
    if (right * 10 >= n * 9) return {tty_half | 4, f, b};
  }
  return {' ', f, b};
}

// Each outline's edges in the columns and rows its frame would take on its grid; a cell of
// an edge has arms towards the cells of the edge beside it, so corners are corners.
void tty_grid::set_outlines(const std::vector<tty_outline>& outlines, uint8_t ink, uint8_t paper) {
  outline_arms_.assign(cells_.size(), 0);
  outline_ink_ = ink;
  outline_paper_ = paper;
  for (const tty_outline& o : outlines) {
    if (o.area.empty()) continue;
    const tty_layer l{o.area, o.origin};
    const int c0 = col_on(l, o.area.x), c1 = col_on(l, o.area.right() - 1);
    const int r0 = row_on(l, o.area.y), r1 = row_on(l, o.area.bottom() - 1);
    auto edge = [&](int col, int row) {
      if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
      if (col < c0 || col > c1 || row < r0 || row > r1) return false;
      if (col != c0 && col != c1 && row != r0 && row != r1) return false;
      return env_meets(env_rect{col * cell_w, row * cell_h, cell_w, cell_h}, o.clip);
    };
    for (int row = std::max(0, r0); row <= std::min(rows_ - 1, r1); row++) {
      for (int col = std::max(0, c0); col <= std::min(cols_ - 1, c1); col++) {
        if (!edge(col, row)) continue;
        uint16_t arms = 0;
        const bool side = col == c0 || col == c1, end = row == r0 || row == r1;
        if (side && edge(col, row - 1)) arms |= tty_arm_up;
        if (side && edge(col, row + 1)) arms |= tty_arm_down;
        if (end && edge(col - 1, row)) arms |= tty_arm_left;
        if (end && edge(col + 1, row)) arms |= tty_arm_right;
        // A frame one cell wide or high still shows as a line.
        if (arms == 0) arms = end ? tty_arm_left | tty_arm_right : tty_arm_up | tty_arm_down;
        outline_arms_[static_cast<size_t>(row) * cols_ + col] |= arms;
      }
    }
  }
}

tty_cell tty_grid::shown_at(int col, int row) const {
  const size_t i = static_cast<size_t>(row) * cols_ + col;
  const tty_cell& c = cells_[i];
  const uint16_t arms = outline_arms_.empty() ? 0 : outline_arms_[i];
  if (arms == 0) return c;
  return {static_cast<uint16_t>(tty_outline_line | arms),
          c.bg == outline_ink_ ? outline_paper_ : outline_ink_, c.bg};
}

std::string tty_grid::row_text(int row) const {
  std::string s;
  for (int col = 0; col < cols_; col++) {
    uint16_t code = shown_at(col, row).code;
    switch (code & tty_kind_mask) {
      case 0:
        s += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
        break;
      case tty_line: {
        bool across = code & (tty_arm_left | tty_arm_right);
        bool down = code & (tty_arm_up | tty_arm_down);
        s += across && down ? '+' : across ? '-' : '|';
        break;
      }
      case tty_outline_line: {
        bool across = code & (tty_arm_left | tty_arm_right);
        bool down = code & (tty_arm_up | tty_arm_down);
        s += across && down ? '*' : across ? '=' : '!';
        break;
      }
      case tty_shade:
        s += ':';
        break;
      case tty_close_box:
        s += 'x';
        break;
      default:
        s += '#';
        break;
    }
  }
  return s;
}
