// The desk: the applications the environment knows (the desktop's own, the accessory and
// those registered beside them), the entries of the desk menu, the menus of the menu bar, and
// what the desktop's own application keeps between its "Print File..." requests.
//
// It owns the application registry, the desk entries and their menu ids, the path the file
// picker opens at for "Print File..." and the count of its requests awaiting a reply; it
// draws the menu bar.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/xol/env_geometry.h"
#include "host/xol/env_input.h"
#include "host/xol/env_op_args.h"
#include "host/xol/env_screen.h"

constexpr int env_max_apps = 256;  // the desktop's and the accessory's included
constexpr int env_max_desk_entries = 8;

using env_app_receiver = std::function<void(const env_message&)>;

struct env_menu_info {
  std::string title;
  env_rect title_rect;
  std::vector<std::string> entries;
  std::vector<env_rect> entry_rects;  // where the entries show while the menu is open
};

// The menus of the menu bar, in order.
constexpr int env_menu_desk = 0;
constexpr int env_menu_file = 1;

class env_desk {
 public:
  explicit env_desk(env_screen& screen);
  env_desk(const env_desk&) = delete;
  env_desk& operator=(const env_desk&) = delete;

  // Ids go round from 2, skipping those in use; -1 once env_max_apps are registered.
  int16_t register_app(std::string name, env_app_receiver receiver);
  // The desktop's own application and the accessory stay.
  void unregister_app(int16_t id);
  bool known(int16_t id) const { return apps_.count(id) != 0; }
  // A message to an application other than the accessory, handed to its receiver at once;
  // nothing for an unknown id or one without a receiver.
  void deliver(int16_t to_app, const env_message& m) const;

  struct entry {
    std::string text;
    int16_t owner = 0;
    int16_t id = 0;
  };
  const std::vector<entry>& entries() const { return entries_; }
  std::vector<std::string> entry_texts() const;

  std::vector<env_menu_info> menus() const;
  // Whether the File menu offers "Printer...".
  void set_printer_entry(bool on) { printer_entry_ = on; }
  void draw_menu_bar();
  // The text at the right end of the menu bar (where printer 0 prints, and its state);
  // redrawn when it changes. Cut with "..." where it does not fit beside the menus.
  void set_status(const std::string& text);
  const std::string& status() const { return status_; }
  // The status as it shows, cut to fit, and where.
  std::string status_shown() const;
  env_rect status_rect() const;

  // "Print File...": the path the picker opens at, kept between uses, and the requests sent
  // to the accessory whose reply (message 101) has not come yet.
  std::string& print_mask() { return print_mask_; }
  void print_requested() { print_awaiting_++; }
  int print_requests_awaiting() const { return print_awaiting_; }

  // 35: application id, text -> menu id, -1 when the menu is full or the id unknown.
  int16_t op_desk_entry(env_op_args& a);

 private:
  struct app {
    std::string name;
    env_app_receiver receiver;
  };
  void draw_status();

  env_screen& screen_;
  std::map<int16_t, app> apps_;
  int16_t next_app_id_ = 2;
  std::vector<entry> entries_;
  int16_t next_menu_id_ = 1;
  std::string status_;
  bool printer_entry_ = false;
  std::string print_mask_ = "C:\\*.*";
  int print_awaiting_ = 0;
};
