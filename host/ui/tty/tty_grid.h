// The screen in character cells: one terminal cell for each 8x16 cell of the screen.
//
// Text is shown as text. The environment tells of every character it draws (where, which);
// a cell shows the character whose 8x16 box lies nearest to it, as long as the pixels there
// still show exactly that character in two colours (so text covered by a window, erased or
// overdrawn drops out by itself, and text that a menu covered comes back when the menu's
// pixels are put back). The pixels are the truth; the note of what was drawn only says
// where to look.
//
// Each window has its contents laid out in cells from its work area's corner, which need not
// lie on the screen's grid of cells; so a window's cells are read from pixels on its own
// grid (one layer per window, the topmost first, over the desktop's layer), and its
// objects land whole in terminal cells. An open menu and a dialog are layers of their own
// over the windows: a cell they cover is read, and clicked, on their grid.
//
// A character belongs to the cell nearest it on the grid of the layer the cell is read on, so
// a title or a line of text lands in the row of its window or dialog that holds it best. A
// cell that a window's edge only reaches goes to the window that holds the cell beside it.
//
// Two things that the pixels show a few pixels apart may fall in one row: the bottom edge of
// a menu, a dialog or a window, and the title (or the bottom edge) of a window below it that
// shows just below that edge. Then the title keeps a row of its own: it trades places with
// the window's row below it, when that row shows nothing but the window's background (or
// lies beyond the window), and the edge keeps its row. Clicks follow the pixels: a cell of the
// title so moved presses the title bar.
//
// A dialog's list whose top edge lies in the first pixels of the row of its first line (a
// pixel or two above the characters) would lose its top edge to that line. Then the edge
// takes the row above, and what that row holds (a button or a text that the rows cut in
// halves) moves up into the row above it, when that row holds nothing else: the two rows
// trade places, and the list reads as a framed list, its lines where the pixels have them.
// Clicks follow the pixels: a dialog's button is pressed in its middle from any cell of its
// label's row, and a cell of the edge so moved presses the edge.
//
// Everything else is drawn from the cell's pixels, leaving out those of the characters
// beside it: one colour is a blank in that colour; a thin line of another colour is line
// art, with the arms the line has into the cells around (corners, tees and crossings of
// frames), unless it is the edge of an object that fills the rest of the cell in a colour of
// its own (a key's frame: the key's colour says enough); a fine pattern (the desktop, a title bar)
// is a shade; two colours in halves are a half block; anything else is a blank in the cell's most
// common colour. A window's close box, which the environment says where it is, is shown as one.
// In a row of text, no frame runs through the text: a line along the row beside it (a
// button's or a list's edge just above or below the characters) and a half block there show
// as blanks in the text's colours, a corner there as the frame's side, and a blank whose
// pixels beside the characters are their background (a list's selected entry) takes the
// text's colours. Beside dimmed text a disabled button's dotted frame shows as blanks too,
// so the button reads as its enabled neighbours do, its label dim.
//
// The environment's own parts read as such whatever their pixels share a cell with: a
// window's title row is its frame's sides, the close box and the line beside it, and the
// title; a window's bottom edge is a line between two corners; a dialog's button is its label
// between brackets on the label's row ("[  OK  ]"), the rest of its frame left out, and the
// button Return chooses is pointed at, its label bold ("[< OK >]", or "<OK>" where the label
// fills it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/xol/env_geometry.h"
#include "host/xol/env_screen.h"

// What a cell shows: a character of the font (code page 437), or one of these kinds with
// its details in the low bits.
constexpr uint16_t tty_line = 0x100;  // line art, | the arms below
constexpr uint16_t tty_arm_up = 1, tty_arm_down = 2, tty_arm_left = 4, tty_arm_right = 8;
constexpr uint16_t tty_shade = 0x200;         // | 1 light, 2 medium
constexpr uint16_t tty_half = 0x300;          // | 1 upper, 2 lower, 3 left, 4 right half in fg
constexpr uint16_t tty_close_box = 0x400;     // a window's close box
constexpr uint16_t tty_outline_line = 0x500;  // an outline's double line, | the arms
constexpr uint16_t tty_kind_mask = 0x700;

// A window's part of the screen, and a point on its grid of cells.
struct tty_layer {
  env_rect area;
  env_point origin;
  env_point close_box{-1, -1};  // its centre, when the window has one
  // A menu or a dialog: white paper, so that its frame's cells read as its own whatever lies
  // beside it; its area holds its shadow, this wide, along the right and bottom edges.
  bool paper = false;
  int shadow = 0;
  int title_y = -1;  // a window's title bar: the middle of its height; -1 for none
  // A dialog's buttons, and the one Return chooses among them (empty for none).
  std::vector<env_rect> buttons{};
  env_rect default_button{};
  // A dialog's lists (boxes holding lines), and every object it holds but its paper: what a
  // row of it holds.
  std::vector<env_rect> lists{};
  std::vector<env_rect> parts{};
  bool operator==(const tty_layer&) const = default;
};

struct tty_cell {
  uint16_t code = ' ';
  uint8_t fg = 15, bg = 0;  // pixel values of the screen
  bool dim = false;         // a character drawn dimmed (a disabled button's text)
  bool bold = false;        // the label of the button Return chooses
  bool operator==(const tty_cell&) const = default;
};

// An outline over the screen (a window being dragged, a rubber box): shown as the frame a
// layer with this area and origin would have, in the cells that frame would take, as far as
// they lie inside clip. The cells under it show what they show without it.
struct tty_outline {
  env_rect area;
  env_point origin;
  env_rect clip;
};

class env_core;

// The open menu or dialog and the environment's open windows as layers, topmost first.
std::vector<tty_layer> tty_layers_of(const env_core& core);

class tty_grid {
 public:
  static constexpr int cell_w = 8, cell_h = 16;
  static constexpr int notes_per_cell = 6;

  tty_grid(int screen_w, int screen_h);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const tty_cell& at(int col, int row) const {
    return cells_[static_cast<size_t>(row) * cols_ + col];
  }

  // The windows, topmost first; the desktop lies below them all. True when they changed,
  // and then every cell wants working out again.
  bool set_layers(std::vector<tty_layer> layers);

  // The screen point in the middle of what a cell shows (on its layer's grid).
  env_point cell_centre(int col, int row) const;

  // The environment drew character ch with its box's top left corner at x, y.
  void glyph_drawn(int x, int y, uint8_t ch);
  // Works the cells out again wherever the rectangle may have changed them.
  void update(const env_screen& screen, const env_rect& changed);
  void update_all(const env_screen& screen) { update(screen, screen.bounds()); }

  // The outlines over the cells, in double lines (so that one lying on a frame still shows)
  // drawn in ink, or in paper over a cell of ink: at() shows the cells without them,
  // shown_at() with them.
  void set_outlines(const std::vector<tty_outline>& outlines, uint8_t ink, uint8_t paper);
  tty_cell shown_at(int col, int row) const;

  // A row as shown (outlines too) in plain text, for tests and logs: characters as they are,
  // line art as + - |, an outline's lines as * = !,
  // shades as ':', halves as '#', blanks as spaces.
  std::string row_text(int row) const;

 private:
  struct note {
    int16_t x = 0, y = 0;
    uint8_t ch = 0;
  };
  struct notes {
    std::array<note, notes_per_cell> n{};
    int count = 0;  // newest first
  };
  struct shown_glyph {
    bool valid = false, dim = false;
    int16_t x = 0, y = 0;
    uint8_t ch = 0, fg = 0, bg = 0;
  };

  // dimmed: every pixel with x + y even white, as the environment dims a disabled object.
  // above: the layers over the character's, whose pixels are not its own (it may show in
  // part, a title below another window's edge).
  bool verify(const env_screen& screen, const note& n, bool dimmed, size_t above,
              shown_glyph& out) const;
  // The top left pixel of the cell's box on the grid of the layer it belongs to, and that
  // layer (null for the desktop's).
  env_point cell_box(int col, int row, const tty_layer** layer) const;
  env_rect band(int row) const;
  // A layer's grid: the top pixel of a row's box, and the row and column holding a pixel.
  int grid_y(const tty_layer& l, int row) const;
  int row_on(const tty_layer& l, int y) const;
  int col_on(const tty_layer& l, int x) const;
  // The layer's row a row of cells shows: its own, or the one it traded places with.
  int source_row(size_t layer, int row) const;
  void find_swaps(const env_screen& screen);
  bool plain_row(const env_screen& screen, size_t layer, int row) const;
  // A dialog's list whose top edge wants the row above (see above): the row to trade with the
  // one below it, or -1.
  int list_swap(const tty_layer& l, const env_rect& box) const;
  // The list whose top edge the row shows on the layer, or null.
  const env_rect* list_edge_on(size_t layer, int row) const;
  tty_cell classify(const env_screen& screen, int col, int row) const;
  // The cells of a row as shown: beside text, what is drawn from the pixels gives way to it.
  void settle_row(const env_screen& screen, int row);
  bool behind_text(const env_screen& screen, size_t cell, const shown_glyph& g, uint8_t bg) const;
  bool dimmed_ink(const env_screen& screen, size_t cell, uint8_t ink) const;
  void dress_row(const env_screen& screen, int row);
  const shown_glyph& glyph_at(int col, int row) const {
    return shown_[static_cast<size_t>(row) * cols_ + col];
  }

  int screen_w_, screen_h_;
  int cols_, rows_;
  std::vector<tty_layer> layers_;
  // For each layer, the row whose contents trade places with the row below; -1 for none.
  std::vector<int> swap_row_;
  // For each layer, the list whose top edge the row below its swapped row shows; -1 for none.
  std::vector<int> list_edge_;
  bool swaps_known_ = false;
  std::vector<tty_cell> cells_;
  std::vector<tty_cell> drawn_;  // as worked out from the pixels, before settle_row
  std::vector<int> layer_of_;    // the cell's layer, -1 for the desktop's
  std::vector<env_point> box_;   // the top left pixel of the cell's box on its layer's grid
  std::vector<notes> notes_;
  std::vector<shown_glyph> shown_;      // the character each cell shows, when it shows one
  std::vector<uint16_t> outline_arms_;  // the arms of the outlines' lines in each cell
  uint8_t outline_ink_ = 0, outline_paper_ = 0;
};
