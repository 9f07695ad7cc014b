// desktrio's configuration file: what the user chose last, for the next start.
//
// $XDG_CONFIG_HOME/desktrio/desktrio.conf (~/.config/desktrio/desktrio.conf), lines of
// "key = value"; blank lines and lines starting with '#' are skipped. One key so far:
//   printer = SPEC     printer 0, as --printer names it (file:PATH, device:PATH, cups,
//                      cups:QUEUE), paths absolute
// A file that cannot be read, or holds anything else, is reported in one line and left
// alone: desktrio starts as if there were none.
#pragma once

#include <string>

struct app_config {
  std::string printer;  // empty: none remembered
};

// Where the file is; empty when there is neither XDG_CONFIG_HOME nor a home directory.
std::string app_config_path();

// Reads the file. A file that is not there is an empty configuration; false, with one line
// saying what is wrong and where, when it cannot be read or is not one desktrio wrote.
bool app_config_read(const std::string& path, app_config& out, std::string* error);
// Parses the text of a file; the same answers, `path` only for the messages.
bool app_config_parse(const std::string& text, const std::string& path, app_config& out,
                      std::string* error);

// Writes the file whole (a new file renamed over the old one), making its directory (0700)
// if need be; false with the reason.
bool app_config_write(const std::string& path, const app_config& config, std::string* error);

// The spec to remember for a printer as given on the command line: a relative file or
// device path made absolute from the current directory, so the next start finds it.
std::string app_config_printer_spec(const std::string& spec);
