#include "app/printer_dialog.h"

#include <memory>

#include "app/options.h"
#include "host/log/log.h"
#include "spooler/spooler.h"

namespace {

constexpr int destinations_ms = 2000;
constexpr int finish_ms = 2000;

// A printer chosen, waiting for the spooler's next file.
struct pending_printer {
  std::unique_ptr<printer_device> device;
  std::string spec;
  const char* file_in_print = nullptr;  // the slot of the file printing when it was chosen
};

const char* file_in_print() { return spool_count > 0 ? spool_queue.name[0] : nullptr; }

// An alert's lines hold at most 40 characters and none of its brackets or bars.
std::string alert_lines(const std::string& text) {
  std::string out, line, word;
  auto flush_word = [&] {
    if (line.size() + word.size() + 1 > 40 && !line.empty()) {
      out += (out.empty() ? "" : "|") + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word.substr(0, 40);
    word.clear();
  };
  for (char c : text) {
    if (c == '|' || c == '[' || c == ']') c = ' ';
    if (c == ' ') {
      if (!word.empty()) flush_word();
    } else {
      word += c;
    }
  }
  if (!word.empty()) flush_word();
  if (!line.empty()) out += (out.empty() ? "" : "|") + line;
  return out;
}

void switch_now(env_core& core, app_printer_setup& s, pending_printer& p) {
  std::unique_ptr<printer_device> old = s.scripted->replace_behind(std::move(p.device));
  size_t lost = old->finish(finish_ms);
  if (lost > 0) printer_report_loss(lost, old->describe(), old->last_error());
  old.reset();
  s.spec = p.spec;
  s.config.printer = app_config_printer_spec(p.spec);
  std::string why;
  if (!s.config_path.empty() && !app_config_write(s.config_path, s.config, &why))
    log_say("cannot remember the printer: " + why);
  log_say(s.port->describe());
  core.set_hooks_each_pass(false);
  core.refresh_status();
}

}  // namespace

app_printer_lines app_printer_dialog_lines(const std::vector<printer_cups_destination>& dests,
                                           const std::string& spec) {
  app_printer_lines out;
  for (const printer_cups_destination& d : dests) {
    out.lines.push_back(d.name + " - " + d.state + (d.is_default ? " (default)" : ""));
    out.specs.push_back("cups:" + d.name);
    if (spec == out.specs.back() || (spec == "cups" && d.is_default))
      out.current = static_cast<int>(out.lines.size()) - 1;
  }
  std::string file = spec.rfind("file:", 0) == 0 ? spec.substr(5) : app_default_printer_path();
  out.lines.push_back("File - " + file);
  out.specs.push_back("file:" + file);
  if (spec.rfind("file:", 0) == 0) out.current = static_cast<int>(out.lines.size()) - 1;
  return out;
}

void app_attach_printer_dialog(env_core& core, app_printer_setup& setup) {
  auto pending = std::make_shared<pending_printer>();
  core.set_printer_chooser([&core, &setup, pending] {
    std::vector<printer_cups_destination> dests;
    std::string why;
    printer_cups_destinations("", destinations_ms, &dests, &why);  // none: the file only
    app_printer_lines list =
        app_printer_dialog_lines(dests, pending->device ? pending->spec : setup.spec);
    int k = core.choose_from_list("Print on:", list.lines, list.current);
    if (k < 0) return;
    const std::string& spec = list.specs[static_cast<size_t>(k)];
    if (spec == setup.spec) {  // the printer in use after all: nothing to switch to
      pending->device.reset();
      core.set_hooks_each_pass(false);
      return;
    }
    std::string error;
    std::unique_ptr<printer_device> device = printer_open(spec, &error, setup.how);
    if (!device) {
      core.alert(1, "[3][" + alert_lines(error) + "][  OK  ]");
      return;
    }
    pending->device = std::move(device);
    pending->spec = spec;
    pending->file_in_print = file_in_print();
    // Each pass is looked at until the switch, so that none of the next file's bytes reach
    // the printer left behind.
    core.set_hooks_each_pass(true);
  });
  core.add_idle_hook(
      [&core, &setup, pending](int64_t) {
        if (!pending->device) return;
        const char* now = file_in_print();
        if (now != nullptr && now == pending->file_in_print) return;
        if (!setup.port->flush()) return;  // the last bytes first, to the printer they were for
        switch_now(core, setup, *pending);
      },
      [pending] { return pending->device ? 0 : INT64_MAX; });
}
