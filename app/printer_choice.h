// Which printer printer 0 is when desktrio starts.
//
// --printer when it is given (remembered in the configuration for the next start once
// desktrio runs: app_remember_printer); else
// the printer the configuration remembers; else CUPS's default destination, when the server
// has one and answers; else the default file. A remembered printer that cannot be opened any
// more is said in one line, and the choice goes on down the list.
#pragma once

#include <memory>
#include <string>

#include "app/config.h"
#include "app/options.h"
#include "host/printer/printer_devices.h"

struct app_printer_choice {
  std::unique_ptr<printer_device> device;  // null when --printer cannot be opened
  std::string spec;                        // what was opened, as --printer names it
  std::string remember;  // --printer, paths made whole, when the configuration has another
};

// How long the question to CUPS for its default destination may take at start-up.
constexpr int app_default_probe_ms = 3000;

// Opens printer 0. A --printer that cannot be opened is the one failure: a null device, with
// the reason in *error. Lines for standard error (a remembered printer given up) go to
// *notes.
app_printer_choice app_choose_printer(const app_options& options, const std::string& config_path,
                                      const app_config& config, std::string* error,
                                      std::string* notes);

// Writes choice.remember into the configuration, once desktrio runs (a desktrio that stops
// before its front end opens changes nothing). False, with the reason, when it cannot.
bool app_remember_printer(const app_printer_choice& choice, const std::string& config_path,
                          const app_config& config, std::string* why);
