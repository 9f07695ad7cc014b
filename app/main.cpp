// desktrio: the desk accessory and the host it runs in.
//
// main() reads the options, builds the host (the clock, the OS services, printer 0, the
// window environment and a front end), fills the interrupt vectors and runs the accessory,
// which never returns: the host ends the program (the end of a script, "Quit", a front end
// closing, a quit signal), and printer 0's buffer is delivered on the way out.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/alarm_watch.h"
#include "app/config.h"
#include "app/desk_messages.h"
#include "app/files.h"
#include "app/options.h"
#include "app/print_outcome.h"
#include "app/printer_choice.h"
#include "app/printer_dialog.h"
#include "app/printer_hooks.h"
#include "app/queue_watch.h"
#include "app/quit_question.h"
#include "app/tool_keys.h"
#include "app/tool_view.h"
#include "app/ui_choice.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/ipc/ipc_service.h"
#include "host/log/log.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/ui/headless/headless.h"
#include "host/ui/notify/notify.h"
#include "host/ui/tty/tty_frontend.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "shell/shell.h"

namespace {

[[noreturn]] void fail(const std::string& message, int code = 1) {
  log_say(message);
  std::exit(code);
}

std::string current_dir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) fail("cannot tell the current directory");
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread has the quit signals blocked.
  printer_block_quit_signals();
  app_options opt;
  std::string error;
  if (!app_parse_options(argc, argv, opt, error)) fail(error + " (try --help)", 2);
  if (opt.help) {
    std::fputs(app_usage().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("desktrio %s\n", DESKTRIO_VERSION);
    return 0;
  }
  // A person works desktrio in a window or a terminal; a script runs it headless.
  const bool headless = opt.ui == app_ui::headless;

  // The script, before anything else starts.
  std::ifstream script_file;
  std::istream* script = &std::cin;
  std::string script_name = "(standard input)";
  if (headless && opt.script != "-") {
    struct stat st;
    bool is_dir = ::stat(opt.script.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!is_dir) script_file.open(opt.script);
    if (!script_file.is_open())
      fail("cannot read the script " + opt.script + ": " + std::strerror(is_dir ? EISDIR : errno));
    script = &script_file;
    script_name = opt.script;
  }

  // Headless runs keep virtual time, from the same moment every run, so that a script gives
  // the same output every time: 2026-01-01 12:00:00 unless the script sets the date or time.
  // A person's desktrio keeps the real time.
  static virtual_clock script_clock;
  static real_clock wall_clock;
  host_clock& clock = headless ? static_cast<host_clock&>(script_clock) : wall_clock;

  static dos_host dos(clock);
  bool c_given = false;
  for (const auto& d : opt.drives) c_given = c_given || d.letter == 'C';
  // The drive's own words say which drive and directory failed.
  if (!c_given && !dos.add_drive('C', current_dir(), &error)) fail(error);
  for (const auto& d : opt.drives) {
    if (!dos.add_drive(d.letter, d.dir, &error)) fail(error);
  }

  // Printer 0: --printer, else the one last chosen, else CUPS's default, else the file.
  const std::string settings_path = app_config_path();
  app_config settings;
  if (!app_config_read(settings_path, settings, &error)) log_say(error);
  std::string notes;
  app_printer_choice printer = app_choose_printer(opt, settings_path, settings, &error, &notes);
  log_say_lines(notes);
  if (!printer.device) fail(error);
  std::unique_ptr<printer_device> device = std::move(printer.device);
  // A script may set the printer busy, off line or timing out; what it takes goes on to the
  // chosen device.
  auto scripted_owner = std::make_unique<printer_scripted_device>(std::move(device));
  printer_scripted_device* scripted = scripted_owner.get();
  static printer_port port(clock, std::move(scripted_owner));
  printer_install(&port);
  printer_flush_on_exit(&port);
  log_say(port.describe());

  env_config config;
  config.spin.hooks_each_pass = false;  // printer 0's turn comes when it is due (printer_hooks)
  config.planes = opt.mono ? 1 : 4;
  config.effects = !headless;
  if (headless) config.spin.poll_passes = 1;  // the script runs between any two passes
  static env_core core(clock, config);
  static app_files files(dos);
  static app_tool_view tools;
  core.set_files(&files);
  app_attach_tool_keys(core);
  app_attach_printer(core, port);
  static app_printer_setup printer_setup;
  printer_setup.port = &port;
  printer_setup.scripted = scripted;
  printer_setup.how.idle_us = opt.printer_idle_us;
  printer_setup.how.format = opt.printer_doc_format;
  printer_setup.config_path = settings_path;
  printer_setup.config = settings;
  printer_setup.spec = app_config_printer_spec(printer.spec);
  printer_setup.config.printer = printer_setup.spec;
  app_attach_printer_dialog(core, printer_setup);
  app_hold_deletions(core, port, dos);

  // --printer is remembered for the next start once desktrio runs: a script's at once, a
  // person's once its front end has opened.
  auto remember_printer = [&] {
    std::string why;
    if (!app_remember_printer(printer, settings_path, settings, &why))
      log_say("cannot remember the printer: " + why);
  };

  static std::unique_ptr<headless_frontend> script_frontend;
  static std::unique_ptr<env_frontend> person_frontend;
  static app_desk_messages messages;
  if (!headless) {
    person_frontend = app_open_frontend(opt.ui, opt.scale, core, error);
    if (!person_frontend) fail(error, 2);
    core.set_frontend(person_frontend.get());
    // A person sees what desktrio says at the menu bar's right end as it is said, the lines
    // of start-up first: in the terminal, where standard error waits until the terminal is
    // given back, and in the window too, which a desktop may have started with standard
    // error nobody reads. A script's run shows none of them: its screen is what the script
    // checks, and what desktrio said is on standard error for whoever runs it.
    app_show_messages(core, messages, [] { return port.shown(); });
    remember_printer();
    // Lines said at exit go to standard error only: the core goes before the exit's last
    // words (printer 0's report, the files kept).
    std::atexit([] { log_set_listener(nullptr); });
  } else {
    remember_printer();
    script_frontend = std::make_unique<headless_frontend>(
        headless_hosts{core, script_clock, dos, port, scripted, tools}, *script, script_name,
        std::cout);
    headless_frontend& frontend = *script_frontend;
    frontend.set_failure_handler([](const std::string& message) {
      std::cout.flush();
      std::fprintf(stderr, "%s\n", message.c_str());
      std::exit(1);  // printer 0's buffer is delivered at exit
    });
    int16_t script_app = core.register_app("script", nullptr);
    frontend.set_app_id(script_app);
    core.set_frontend(&frontend);
  }
  // A person's quit with files still waiting is asked about first; whatever ends desktrio
  // this way names the files it leaves unprinted.
  // Files an earlier desktrio left that wait for room in the queue count as waiting too.
  core.set_quit_question([] { return app_quit_question(port, app_journal_waiting()); });
  core.set_quit_handler([] {
    // File > Quit is a quit the user chose: what is left in the queue is not offered again.
    // What it leaves is told first, the files still to be queued again among them.
    std::string unprinted = app_unprinted_report(app_journal_waiting());
    if (core.quit_chosen()) app_journal_forget();
    std::cout.flush();
    log_say_lines(unprinted);
    std::exit(0);
  });
  // A quit signal ends the program on the main thread between two events: in the terminal as
  // "Quit" does, elsewhere by the signal once printer 0's buffer is delivered.
  const bool signal_quits = dynamic_cast<tty_frontend*>(person_frontend.get()) != nullptr;
  printer_watch_quit_signals([signal_quits](int sig) {
    core.post([signal_quits, sig](env_core& c) {
      printer_quit_taken(sig);
      // In the terminal Ctrl-C is a person's quit, asked about when files wait to print; a
      // hang-up or termination quits without asking.
      if (signal_quits) return sig == SIGINT ? c.input_quit_asking() : c.input_quit();
      std::cout.flush();
      log_say_lines(app_unprinted_report(app_journal_waiting()));
      printer_exit_by_signal(sig);
    });
  });

  // The Clock's alarm is not missed: the front end asks for attention and, for a person, the
  // menu bar says it through the alarm's minute and the desktop shows a notification.
  static app_alarm_watch alarm(dos, [headless](const std::string& time) {
    if (env_frontend* f =
            headless ? static_cast<env_frontend*>(script_frontend.get()) : person_frontend.get())
      f->attention("Alarm", time);
    if (headless) return;
    messages.add("Alarm " + time, app_desk_messages::alarm_us);
    core.refresh_status();
    notify_in_background("Alarm", time);
  });
  dos.set_bell_callback([] {
    core.ring_bell();
    alarm.bell();
  });
  dos.set_exit_callback([](uint8_t code) {
    std::cout.flush();
    std::exit(code);
  });
  // Other programs print through the socket; a desktrio that cannot listen (another one
  // does already) runs on without it.
  static ipc_service print_socket(core, dos, print_outcome_queued);
  if (!print_socket.start(&error))
    log_say("other programs cannot print through this desktrio: " + error);

  dos_install(&dos);
  core.install();
  vectors_install({env_trap, dos_int21, printer_int17});
  print_outcome_watch(core);

  // The queue an earlier desktrio left is offered once the environment can show an alert.
  app_journal_start(core, port, headless);

  acc_main();
}
