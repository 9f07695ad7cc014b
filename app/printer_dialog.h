// File > "Printer...": choosing printer 0 while desktrio runs.
//
// The dialog lists the CUPS server's destinations (name, state, the default marked) and the
// printer file with its path, the printer in use marked. The printer chosen is opened at
// once (one that cannot be is said in an alert) and becomes printer 0 from the next job on:
// the file in print finishes where it is, and the switch comes as the spooler starts its
// next file, or at once when nothing prints. The choice is remembered in the configuration.
#pragma once

#include <string>

#include "app/config.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"

struct app_printer_setup {
  printer_port* port = nullptr;
  printer_scripted_device* scripted = nullptr;  // the device behind it is printer 0's
  printer_open_options how;
  std::string config_path;
  app_config config;
  std::string spec;  // printer 0 now, as --printer names it
};

// Adds "Printer..." to the File menu; the setup must live as long as the core.
void app_attach_printer_dialog(env_core& core, app_printer_setup& setup);

// The dialog's lines and the printer each stands for, from the server's destinations and
// the printer file; the line of the printer in use in *current.
struct app_printer_lines {
  std::vector<std::string> lines, specs;
  int current = 0;
};
app_printer_lines app_printer_dialog_lines(const std::vector<printer_cups_destination>& dests,
                                           const std::string& spec);
