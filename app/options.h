// desktrio's command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer/printer_cups.h"

enum class app_ui { automatic, headless, sdl, tty };

struct app_drive {
  char letter;      // 'A' to 'Z'
  std::string dir;  // a Linux directory
};

struct app_options {
  app_ui ui = app_ui::automatic;
  std::string script;  // headless: the script file, "-" for standard input
  bool mono = false;
  int scale = 0;                  // the SDL window's whole scale factor; 0: what fits the display
  std::vector<app_drive> drives;  // C: is the current directory unless one names it
  bool printer_given = false;     // --printer was given
  std::string printer_kind = "file";  // "file", "device" or "cups"
  std::string printer_path;           // file: empty for app_default_printer_path(); cups:
                                      // the queue, empty for the default destination
  int64_t printer_idle_us = printer_cups_default_idle_us;         // --printer-idle: a burst's
  printer_format printer_doc_format = printer_format::automatic;  // --printer-format
  bool help = false;
  bool version = false;
};

// False with a one-line reason when the command line is not one desktrio understands.
bool app_parse_options(int argc, const char* const* argv, app_options& out, std::string& error);

std::string app_usage();

// Reads a printer as --printer names it (file:PATH, device:PATH, cups, cups:QUEUE) into the
// options' printer_kind and printer_path; false with the reason.
bool app_parse_printer(std::string_view spec, app_options& out, std::string& error);

// Where printer 0's output goes unless --printer says otherwise: a file under the user's
// state directory ($XDG_STATE_HOME, or ~/.local/state), desktrio/printer.out; output is
// added at its end, as paper piles up in a printer's tray. Relative to the current
// directory when there is no home at all.
std::string app_default_printer_path();

// What printer 0 is opened as (printer_open): "file:PATH" with the default path filled
// in, "device:PATH", "cups" or "cups:QUEUE".
std::string app_printer_name(const app_options& options);
