/*
 * Settles on printer 0 by trying candidates in turn and returning at the first that opens, each
 * with the same idle time and format. A remembered or CUPS printer that fails to open leaves a
 * line in the notes and the search goes on. Choosing writes no configuration: a new --printer is
 * carried in the result until app_remember_printer is called with it.
 */
#include "app/printer_choice.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

printer_open_options open_options(const app_options& options) {
  printer_open_options o;
  o.idle_us = options.printer_idle_us;
  o.format = options.printer_doc_format;
  return o;
}

void note(std::string* notes, const std::string& line) { *notes += "desktrio: " + line + "\n"; }

// The directories above the default file, made as the user's own.
bool make_parents(const std::string& path, std::string* error) {
  // Starts at 1 to skip the root slash: for /a/b/c it makes /a, then /a/b, and leaves c, the file
  // itself.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    std::string dir = path.substr(0, at);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "printer: cannot make " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

app_printer_choice app_choose_printer(const app_options& options, const std::string& config_path,
                                      const app_config& config, std::string* error,
                                      std::string* notes) {
  app_printer_choice choice;
  const printer_open_options how = open_options(options);
  if (options.printer_given) {
    choice.spec = app_printer_name(options);
    choice.device = printer_open(choice.spec, error, how);
    // A printer asked for by name has no fallback; the caller sees the null device.
    if (!choice.device) return choice;
    // Compared in the configuration's own form, so naming the same printer again causes no write.
    std::string remembered = app_config_printer_spec(choice.spec);
    if (remembered != config.printer && !config_path.empty()) choice.remember = remembered;
    return choice;
  }
  if (!config.printer.empty()) {
    std::string why;
    choice.device = printer_open(config.printer, &why, how);
    if (choice.device) {
      choice.spec = config.printer;
      return choice;
    }
    note(notes, "the printer remembered in " + config_path + " cannot be used (" + why +
                    "); choosing another");
  }
  std::string name;
  if (printer_cups_device::default_reachable("", app_default_probe_ms, &name)) {
    std::string why;
    choice.device = printer_open("cups", &why, how);
    if (choice.device) {
      choice.spec = "cups";
      return choice;
    }
    note(notes, why);
  }
  choice.spec = "file:" + app_default_printer_path();
  // The last candidate: a failure from here on goes to *error and leaves the device null.
  if (!make_parents(app_default_printer_path(), error)) return choice;
  choice.device = printer_open(choice.spec, error, how);
  return choice;
}

bool app_remember_printer(const app_printer_choice& choice, const std::string& config_path,
                          const app_config& config, std::string* why) {
  if (choice.remember.empty()) return true;
  // Changes a copy, so the other settings are written back as they were.
  app_config changed = config;
  changed.printer = choice.remember;
  return app_config_write(config_path, changed, why);
}
