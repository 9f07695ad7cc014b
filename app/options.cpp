/*
 * Turns the command line into one app_options and gives the texts that go with it: the usage, the
 * default printer file and a printer's name. The main loop splits each argument into a name and
 * perhaps a value, then hands the value to a small parser that fills its part of the options or
 * words the error. Rules that join several options are checked after the loop, when all have been
 * seen. The printer parser stands outside the unnamed namespaces because the configuration file's
 * value goes through it too.
 */
#include "app/options.h"

#include <cstdlib>
#include <string_view>

#include "host/ipc/ipc_dir.h"

namespace {

// Gives false so that a parser can set the message and leave in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// The shortest value accepted has three characters, such as "C=.". Whether the directory exists is
// not checked here.
bool parse_drive(std::string_view v, app_options& out, std::string& error) {
  if (v.size() < 3 || v[1] != '=')
    return fail(error,
                "--drive takes X=DIR, a letter and a directory, not '" + std::string(v) + "'");
  char letter = v[0];
  // Letters are kept in upper case, so "c=/a" and "C=/b" name the same drive and the second is
  // refused.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z')
    return fail(error, "--drive: '" + std::string(1, v[0]) + "' is not a drive letter");
  for (const auto& d : out.drives)
    if (d.letter == letter)
      return fail(error, "--drive " + std::string(1, letter) + " given twice");
  out.drives.push_back({letter, std::string(v.substr(2))});
  return true;
}

}  // namespace

// On a refusal out may already hold the new kind and path, so a caller must not use it after
// false.
bool app_parse_printer(std::string_view v, app_options& out, std::string& error) {
  if (v == "cups") {  // the default destination
    out.printer_kind = "cups";
    // An earlier --printer may have left a path; kept, it would turn the default destination into
    // a named queue.
    out.printer_path.clear();
    return true;
  }
  // Only the first colon divides, so "file:/a:b" has the path "/a:b". Without a colon the kind is
  // the whole text, and the test below refuses it.
  size_t colon = v.find(':');
  std::string_view kind = v.substr(0, colon);
  // An empty path is refused here, and app_config_parse relies on that when it looks at the path's
  // first character.
  if (colon == std::string_view::npos || (kind != "file" && kind != "device" && kind != "cups") ||
      colon + 1 == v.size())
    return fail(error, "--printer takes file:PATH, device:PATH, cups or cups:QUEUE, not '" +
                           std::string(v) + "'");
  out.printer_kind = std::string(kind);
  out.printer_path = std::string(v.substr(colon + 1));
  if (kind == "cups") {
    std::string why;
    // The check's message is used from after its first colon and blank, behind this option's own
    // name.
    if (!printer_cups_check_queue(out.printer_path, &why))
      return fail(error, "--printer: " + why.substr(why.find(": ") + 2));
  }
  return true;
}

namespace {

bool parse_ui(std::string_view v, app_options& out, std::string& error) {
  if (v == "headless") {
    out.ui = app_ui::headless;
  } else if (v == "sdl") {
    out.ui = app_ui::sdl;
  } else if (v == "tty") {
    out.ui = app_ui::tty;
  } else {
    return fail(error, "--ui takes headless, sdl or tty, not '" + std::string(v) + "'");
  }
  return true;
}

bool parse_scale(std::string_view v, app_options& out, std::string& error) {
  // One digit and nothing else: "08", "+2" and "10" are all refused.
  if (v.size() == 1 && v[0] >= '1' && v[0] <= '8') {
    out.scale = v[0] - '0';
    return true;
  }
  return fail(error, "--scale takes a whole number from 1 to 8, not '" + std::string(v) + "'");
}

}  // namespace

// Arguments are taken from left to right, and the first bad one ends the parse with false. A
// repeated option replaces its earlier value, except --drive, which adds a drive for each new
// letter. There are no positional arguments: a plain word ends as an unknown option.
bool app_parse_options(int argc, const char* const* argv, app_options& out, std::string& error) {
  out = app_options{};
  bool ui_given = false, script_given = false;
  for (int i = 1; i < argc; i++) {
    std::string_view arg = argv[i];
    // The name stays the whole argument unless a "--" option holds an equals sign. "--drive=X=DIR"
    // is cut at the first one, giving the name "--drive" and the value "X=DIR".
    std::string_view name = arg, value;
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inline_value = true;
      }
    }
    // The value comes from behind the equals sign or else from the next argument, whatever that
    // looks like, which is how "--script -" gets its "-". Taking it moves i on, so the loop does
    // not read it again as an option.
    auto takes_value = [&](std::string_view& v) {
      if (inline_value) {
        v = value;
        return true;
      }
      if (i + 1 >= argc) return fail(error, std::string(name) + " needs a value");
      v = argv[++i];
      return true;
    };
    // Refuses "--mono=1" rather than dropping the value unseen.
    auto no_value = [&]() {
      if (inline_value) return fail(error, std::string(name) + " takes no value");
      return true;
    };

    std::string_view v;
    if (name == "--help" || name == "-h") {
      if (!no_value()) return false;
      out.help = true;
    } else if (name == "--version") {
      if (!no_value()) return false;
      out.version = true;
    } else if (name == "--mono") {
      if (!no_value()) return false;
      out.mono = true;
    } else if (name == "--scale") {
      // The order matters: takes_value must fill v before the parser reads it, and a false from
      // either has already set the error.
      if (!takes_value(v) || !parse_scale(v, out, error)) return false;
    } else if (name == "--ui") {
      if (!takes_value(v) || !parse_ui(v, out, error)) return false;
      ui_given = true;
    } else if (name == "--script") {
      if (!takes_value(v)) return false;
      // "--script=" arrives here with an empty value.
      if (v.empty()) return fail(error, "--script needs a file, or - for standard input");
      out.script = std::string(v);
      script_given = true;
    } else if (name == "--drive") {
      if (!takes_value(v) || !parse_drive(v, out, error)) return false;
    } else if (name == "--printer") {
      if (!takes_value(v) || !app_parse_printer(v, out, error)) return false;
      // Tells a printer named by the user from the defaults in out.
      out.printer_given = true;
    } else if (name == "--printer-idle") {
      if (!takes_value(v) || !printer_parse_idle(std::string(v), &out.printer_idle_us, &error))
        return false;
    } else if (name == "--printer-format") {
      if (!takes_value(v) || !printer_parse_format(std::string(v), &out.printer_doc_format, &error))
        return false;
    } else {
      // Quotes the argument whole, with any value it carried.
      return fail(error, "unknown option '" + std::string(arg) + "'");
    }
  }
  // Help and version need no workable front end, so the rules below are skipped. The loop has
  // still read every argument, so "--help --bogus" fails.
  if (out.help || out.version) return true;
  // A script is for the headless front end; naming one is enough to choose it.
  if (script_given && !ui_given) out.ui = app_ui::headless;
  // Reached with another front end only when --ui named it, since a script alone has just chosen
  // headless.
  if (script_given && out.ui != app_ui::headless)
    return fail(error, "--script is for the headless front end (--ui headless)");
  if (out.ui == app_ui::headless && !script_given)
    return fail(error, "the headless front end needs --script FILE (- for standard input)");
  return true;
}

// The ranges and defaults in this text are written out by hand, so a change to a parser, such as
// the 1 to 8 of --scale, has to be made here too. Only the default printer file is filled in at
// run time.
std::string app_usage() {
  return "usage: desktrio [options]\n"
         "A Calculator, a Clock and a Print Spooler in windows of their own, on a small\n"
         "desktop; choose them from the desk menu.\n"
         "\n"
         "  --ui headless|sdl|tty   the front end: headless runs a script (--script);\n"
         "                          sdl is a desktop window, tty a terminal. Without it:\n"
         "                          a window when there is a display, else the terminal\n"
         "  --scale N               the window shows each pixel N times over (1 to 8;\n"
         "                          default: the largest that fits 90% of the display)\n"
         "  --script FILE           run the script FILE headless (- reads standard input);\n"
         "                          implies --ui headless. The language is in the README\n"
         "                          (share/doc/desktrio/README.md where desktrio is installed)\n"
         "  --mono                  a one-plane (black and white) screen instead of 16 colours\n"
         "  --drive X=DIR           drive X: is the directory DIR (repeatable); C: is the\n"
         "                          current directory unless this names it\n"
         "  --printer file:PATH     printer 0 writes to the file PATH (added at its end)\n"
         "  --printer device:PATH   printer 0 is a character device, such as /dev/usb/lp0\n"
         "  --printer cups:QUEUE    printer 0 prints to the CUPS queue QUEUE, one job per\n"
         "                          burst of printing; cups alone is the default destination.\n"
         "                          Remembered for the next start. Without it: the printer\n"
         "                          last chosen, else CUPS's default destination when there\n"
         "                          is one, else file:" +
         app_default_printer_path() +
         "\n"
         "  --printer-format auto|text|raw\n"
         "                          how a CUPS job goes: text (CUPS turns it into pages for\n"
         "                          the printer) or raw (the bytes as they are); auto, the\n"
         "                          default, sends a burst of plain text as text\n"
         "  --printer-idle S        a burst of printing (a CUPS job, the lock on a printer\n"
         "                          file) ends after S seconds without printing (5; one\n"
         "                          second after a form feed)\n"
         "  --help                  this text\n"
         "  --version               the version\n"
         "\n"
         "In the terminal the mouse works where the terminal reports it. F10 opens the menu\n"
         "bar, its first entry highlighted: Left and Right go from menu to menu, Up and Down\n"
         "through the entries, Return chooses, Escape or F10 closes. Ctrl-Q quits, as\n"
         "File > Quit does; Ctrl-C copies the calculator's display and Ctrl-V pastes.\n";
}

std::string app_default_printer_path() {
  // With no state directory the file is a relative name, so it lands in the directory desktrio
  // runs in.
  std::string dir = ipc_state_dir();
  return dir.empty() ? "desktrio-printer.out" : dir + "/printer.out";
}

// Gives the spec in the form --printer takes: kind "cups" with path "office" becomes
// "cups:office", and with no path just "cups". A file printer without a path stands for the
// default file, whose path is put in.
std::string app_printer_name(const app_options& options) {
  if (options.printer_kind == "cups")
    return options.printer_path.empty() ? "cups" : "cups:" + options.printer_path;
  if (options.printer_kind == "file" && options.printer_path.empty())
    return "file:" + app_default_printer_path();
  return options.printer_kind + ":" + options.printer_path;
}
