// desktrio on a page: the accessory and its host in the browser (emscripten).
//
// As the program on Linux, but with what a page has: drive C: is a directory of emscripten's
// file system in memory, holding the sample texts the build puts there and the files the
// page is given (dropped on it or chosen with its button); printer 0 is the page's panel; the
// clock is the browser's local time, which setting the date or time moves by an offset only;
// and the front end lets the page run whenever the environment waits (see web_frontend.h).
// No other program prints through this desktrio, and there is no queue journal: a page that
// is closed takes its files with it.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/alarm_watch.h"
#include "app/files.h"
#include "app/printer_hooks.h"
#include "app/quit_question.h"
#include "app/tool_keys.h"
#include "app/tool_view.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_port.h"
#include "host/ui/headless/headless.h"
#include "host/ui/web/web_frontend.h"
#include "host/ui/web/web_printer.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "shell/shell.h"

namespace {

// Where drive C: lives in the file system in memory; the page writes its files there too.
constexpr const char* drive_c_dir = "/c";

// clang-format off
EM_JS(void, web_ended, (int code), { Module.desktrio.ended(code); });
// clang-format on

printer_port* port_to_flush = nullptr;

// The page's program keeps its runtime at exit (no exit handlers run): printer 0 hands the
// panel what it holds first.
[[noreturn]] void end(int code) {
  if (port_to_flush != nullptr) port_to_flush->flush();
  std::fflush(stdout);
  web_ended(code);
  std::exit(code);
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string json_rect(const env_rect& r) {
  return "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h) + "]";
}

// Where things are on the screen, for the page's tests: the menus and their entries, the
// windows with a point of each title bar, the centre of every object of each tool's tree,
// what the clock shows, the objects of the alert or file picker on the screen, and the bells
// rung.
std::string layout(env_core& core, const app_tool_view& tools) {
  std::string out = "{\"menus\":[";
  bool first = true;
  for (const env_menu_info& m : core.menus()) {
    out += (first ? "" : ",") + std::string("{\"title\":") + json_text(m.title) +
           ",\"rect\":" + json_rect(m.title_rect) + ",\"entries\":[";
    for (size_t i = 0; i < m.entries.size() && i < m.entry_rects.size(); i++)
      out += (i ? "," : "") + std::string("{\"text\":") + json_text(m.entries[i]) +
             ",\"rect\":" + json_rect(m.entry_rects[i]) + "}";
    out += "]}";
    first = false;
  }
  out += "],\"windows\":[";
  first = true;
  for (const env_window_info& w : core.windows()) {
    env_point t = core.title_point(w.handle);
    out += (first ? "" : ",") + std::string("{\"handle\":") + std::to_string(w.handle) +
           ",\"title\":" + json_text(w.title) + ",\"outer\":" + json_rect(w.outer) +
           ",\"titlePoint\":[" + std::to_string(t.x) + "," + std::to_string(t.y) + "]}";
    first = false;
  }
  out += "],\"tools\":{";
  const script_tool all[] = {script_tool::calc, script_tool::clock, script_tool::spooler};
  for (size_t i = 0; i < std::size(all); i++) {
    headless_tool t = tools.tool(all[i]);
    out += (i ? "," : "") + json_text(script_tool_name(all[i])) +
           ":{\"handle\":" + std::to_string(t.handle) + ",\"objects\":[";
    for (int obj = 0; t.handle != 0 && obj < t.objects; obj++) {
      int x = 0, y = 0;
      headless_object_centre(t.tree, t.objects, obj, &x, &y);
      out +=
          (obj ? "," : "") + std::string("[") + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    out += "]}";
  }
  headless_clock_view c = tools.clock();
  out += "},\"clock\":{\"hour\":" + json_text(c.hour) + ",\"minute\":" + json_text(c.minute) +
         ",\"ampm\":" + json_text(c.ampm) + ",\"month\":" + json_text(c.month) +
         ",\"day\":" + json_text(c.day) + ",\"year\":" + json_text(c.year) + "}";
  out += ",\"dialog\":[";
  first = true;
  for (const env_dialog_object& o : core.dialog_objects()) {
    out += (first ? "" : ",") + std::string("{\"index\":") + std::to_string(o.index) +
           ",\"type\":" + std::to_string(o.type) + ",\"text\":" + json_text(o.text) +
           ",\"rect\":" + json_rect(o.rect) + "}";
    first = false;
  }
  out += "],\"bells\":" + std::to_string(core.bells()) + "}";
  return out;
}

}  // namespace

int main() {
  static web_clock clock;
  static dos_host dos(clock);
  std::string error;
  if (!dos.add_drive('C', drive_c_dir, &error)) {
    std::fprintf(stderr, "desktrio: %s\n", error.c_str());
    end(1);
  }

  static printer_port port(clock, std::make_unique<web_printer_device>());
  printer_install(&port);
  port_to_flush = &port;
  printer_flush_on_exit(&port);

  env_config config;
  config.spin.hooks_each_pass = false;  // printer 0's turn comes when it is due (printer_hooks)
  static env_core core(clock, config);
  static app_files files(dos);
  core.set_files(&files);
  app_attach_tool_keys(core);
  app_attach_printer(core, port);
  app_hold_deletions(core, port, dos);

  static app_tool_view tools;
  static web_frontend frontend(core.screen());
  frontend.set_layout_source([] { return layout(core, tools); });
  core.set_frontend(&frontend);
  // Ctrl+Q: where the browser hands it to the page (Chromium does), it is File > Quit's: asked
  // first while files wait to print, then the page says that desktrio ended and how to start
  // it again. Some browsers (Firefox on Linux) take Ctrl+Q for themselves, and no page can stop
  // that; so, whichever way the page goes, closing or reloading the tab while files wait to
  // print is asked about too (the page's beforeunload).
  core.set_quit_question([] { return app_quit_question(port); });
  frontend.set_leaving_question([] { return !app_quit_question(port).empty(); });
  core.set_quit_handler([] { end(0); });
  // The Clock's alarm asks for attention: the tab's title and a notification.
  static app_alarm_watch alarm(dos,
                               [](const std::string& time) { frontend.attention("Alarm", time); });
  dos.set_bell_callback([] {
    core.ring_bell();
    alarm.bell();
  });
  dos.set_exit_callback([](uint8_t code) { end(code); });

  dos_install(&dos);
  core.install();
  vectors_install({env_trap, dos_int21, printer_int17});
  acc_main();
}
