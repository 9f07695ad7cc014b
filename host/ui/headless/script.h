// The headless front end's script language: one command a line.
//
//   menu TEXT                      choose a desk-menu entry or an application-menu item
//   type TEXT                      type each character of the rest of the line
//   key NAME | key 0xHHHH          one key by name or by its key word
//   click X Y [shift]              press and release the left button at a screen point
//   click TOOL OBJ [shift]         ... on the centre of an object of calc, clock or spooler
//   click dialog TEXT              ... on the object of the alert or dialog shown whose text
//                                  is TEXT (blanks around it ignored)
//   drag X1 Y1 X2 Y2               press at one point, move to the other, release
//   close TOOL                     the close box of that tool's window
//   wait MS                        let MS milliseconds pass, running the accessory
//   sleep MS                       let MS milliseconds of real time pass, so that other
//                                  programs (desktrio-print) can reach the accessory
//   date YYYY-MM-DD | time HH:MM:SS  set the OS's date or time
//   print PATH [copies N] [delete] another application asks for PATH to be printed; a
//                                  PATH with blanks in double quotes: print "C:\MY FILE.TXT"
//   printer ready|busy|offline|timeout  the scripted printer's state
//   drain                          run until the print queue is empty or the printer refuses
//   copy                           Ctrl+C: the desktop copies (the calculator's display)
//   paste TEXT                     TEXT on the clipboard, then Ctrl+V
//   show calc|clock|spooler|windows|bells|printer|clipboard|alarms   print that state
//   snapshot FILE.png [TOOL]       a PNG of the screen, or of that tool's window
//   # ...                          a comment; blank lines are skipped
//
// Parsing checks the form of a line only; whether a tool's window is open or a point lies on
// the screen is the runner's to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

enum class script_op {
  none,  // a blank line or a comment
  menu,
  type,
  key,
  click_at,
  click_object,
  click_dialog,
  drag,
  close,
  wait,
  sleep,
  date,
  time,
  print,
  printer,
  drain,
  copy,
  paste,
  show,
  snapshot,
};

enum class script_tool { calc, clock, spooler };
enum class script_show { calc, clock, spooler, windows, bells, printer, dialog, clipboard, alarms };
enum class script_printer { ready, busy, offline, timeout };

struct script_command {
  script_op op = script_op::none;
  std::string text;    // menu, type, click_dialog: the text; print: the DOS path; snapshot: the
                       // file
  uint16_t key = 0;    // key: the key word (scan code high, character low)
  int x1 = 0, y1 = 0;  // click_at, drag: the point pressed
  int x2 = 0, y2 = 0;  // drag: the point released
  bool shift = false;  // click_at, click_object, key: with the left shift key held
  script_tool tool = script_tool::calc;  // click_object, close, snapshot (with has_tool)
  bool has_tool = false;                 // snapshot: of one tool's window only
  int object = 0;                        // click_object
  int64_t ms = 0;                        // wait, sleep
  int year = 0, month = 0, day = 0;      // date
  int hour = 0, minute = 0, second = 0;  // time
  uint16_t copies = 1;                   // print
  bool delete_after = false;             // print
  script_printer printer = script_printer::ready;
  script_show show = script_show::calc;
};

// The longest wait a line may ask for: 31 days; and the longest sleep, a minute.
constexpr int64_t script_wait_max_ms = 31LL * 24 * 3600 * 1000;
constexpr int64_t script_sleep_max_ms = 60 * 1000;

// Parses one line (without its newline; a trailing carriage return is ignored). False with a
// one-line reason in error when the line is not a command of the language.
bool script_parse(std::string_view line, script_command& out, std::string& error);

// No line of a script is longer than this (its newline not counted).
constexpr size_t script_line_max = 4096;

enum class script_line {
  line,        // a line, without its newline
  end,         // the end of the script
  too_long,    // a line longer than script_line_max; the rest of it is not read
  unreadable,  // the script cannot be read (a directory, a failing disk)
};
// Reads the next line of a script, no further than script_line_max bytes.
script_line script_read_line(std::istream& in, std::string& line);

// A word or text of a line as a message shows it: in single quotes, control characters and
// bytes beyond ASCII as \xHH, cut after 60 characters with "...".
std::string script_quote(std::string_view s);

// The key word a typed character makes on a US keyboard; 0 for a character no key types.
uint16_t script_key_word(char c);
// The key word of a named key (Return, Tab, Escape, Backspace, ...), either case; 0 for none.
uint16_t script_named_key(std::string_view name);

const char* script_tool_name(script_tool t);
