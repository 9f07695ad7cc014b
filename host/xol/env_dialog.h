// Dialogs the environment shows itself (the alert, the file picker), built as object trees
// of its own so that they draw and hit-test like the accessory's trees. A dialog is drawn
// over the screen, and what it covered is put back when it goes.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/xol/env_geometry.h"
#include "host/xol/env_screen.h"
#include "platform/abi/records.h"

struct env_dialog_object;

class env_dialog {
 public:
  // The root: a framed white box of w by h pixels.
  env_dialog(int w, int h);

  // A child of parent at x, y relative to it; returns its index.
  int add(int parent, uint16_t type, uint16_t flags, far_addr spec, const env_rect& r);
  // The same with a text the dialog keeps (types 26 and 28).
  int add_text(int parent, uint16_t type, uint16_t flags, const std::string& text,
               const env_rect& r);
  void set_text(int obj, const std::string& text);
  xol_object& at(int obj) { return objects_[static_cast<size_t>(obj)]; }
  xol_object* tree();

  // Centres the dialog on the area (kept on the desk, below the menu bar), saves what lies
  // below and draws it.
  void show(env_screen& screen, const env_rect& area);
  void hide(env_screen& screen);
  // While shown: its box with the shadow, and its top left corner.
  env_rect area() const;
  env_point origin() const { return {objects_[0].x, objects_[0].y}; }
  void draw(env_screen& screen, int obj);
  env_rect rect_of(int obj);
  int find(int x, int y);
  std::vector<env_dialog_object> objects();

 private:
  std::vector<xol_object> objects_;
  std::deque<std::string> texts_;  // addresses stay put as texts are added
  std::vector<int> text_of_;       // object -> index in texts_, -1 for none
  env_rect saved_rect_;
  std::vector<uint8_t> saved_;
};
