// desktrio's command line.
#pragma once

#include <string>
#include <vector>

enum class app_ui { automatic, headless, sdl, tty };

struct app_drive {
  char letter;      // 'A' to 'Z'
  std::string dir;  // a Linux directory
};

struct app_options {
  app_ui ui = app_ui::automatic;
  std::string script;  // headless: the script file, "-" for standard input
  bool mono = false;
  std::vector<app_drive> drives;      // C: is the current directory unless one names it
  std::string printer_kind = "file";  // "file" or "device"
  std::string printer_path;           // empty: app_default_printer_path()
  bool help = false;
  bool version = false;
};

// False with a one-line reason when the command line is not one desktrio understands.
bool app_parse_options(int argc, const char* const* argv, app_options& out, std::string& error);

std::string app_usage();

// Where printer 0's output goes unless --printer says otherwise: a file under the user's
// state directory ($XDG_STATE_HOME, or ~/.local/state), desktrio/printer.out; output is
// added at its end, as paper piles up in a printer's tray. Relative to the current
// directory when there is no home at all.
std::string app_default_printer_path();
