/*
 * Turns the text of a script into commands: script_read_line takes one raw line off a stream,
 * script_parse splits it into words and passes them to a small parser for the command, and
 * script_quote renders script text for messages. The small parsers fill the caller's
 * script_command and report trouble through fail, which stores the message and returns false, so a
 * refusal can be passed straight up. Nothing is remembered from one line to the next. When
 * script_parse returns false the command may be half filled, op included, so the result must be
 * tested before the command is used.
 */
#include "host/ui/headless/script.h"

#include <charconv>
#include <vector>

namespace {

// A carriage return does not count as blank, which is why script_parse takes it off the line
// before trimming.
bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The words are views into s, so they hold only as long as the line's own buffer; what a command
// keeps is copied into a std::string.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> v;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) i++;
    size_t start = i;
    while (i < s.size() && !blank(s[i])) i++;
    // Trailing blanks leave i at the end with no word begun; the test keeps an empty word out of
    // the list.
    if (i > start) v.push_back(s.substr(start, i - start));
  }
  return v;
}

// A whole decimal number, optionally negative, within [low, high].
bool number(std::string_view s, int64_t low, int64_t high, int64_t& out) {
  if (s.empty()) return false;
  // from_chars takes no leading blank or plus sign and stops at the first character that does not
  // fit, so end must be the end of s: "1.5" stops at the point and is refused. A value too large
  // for int64_t shows up in ec. When only the range test fails, out has already been written.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= low && out <= high;
}

// Unlike the 64-bit form, this one leaves out alone unless the number is accepted. The cast loses
// nothing because low and high are ints themselves.
bool number(std::string_view s, int low, int high, int& out) {
  int64_t v;
  if (!number(s, low, high, v)) return false;
  out = static_cast<int>(v);
  return true;
}

// Exactly `digits` decimal digits.
bool fixed_digits(std::string_view s, size_t digits, int& out) {
  if (s.size() != digits) return false;
  // number alone would let a sign through: "-0" is two characters long and has the value 0, which
  // lies in range. Testing each character first refuses it.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return number(s, 0, 9999, out);
}

// Names match in lower case only. On false t is untouched and no message is made, so parse_click
// can go on to try the word as a coordinate.
bool tool_named(std::string_view s, script_tool& t) {
  if (s == "calc") {
    t = script_tool::calc;
  } else if (s == "clock") {
    t = script_tool::clock;
  } else if (s == "spooler") {
    t = script_tool::spooler;
  } else {
    return false;
  }
  return true;
}

// Returns false in every case, so that a parser can store its message and give up in one return
// statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string quoted(std::string_view s) { return script_quote(s); }

// Coordinates are checked against the screen by the runner; here only that they are numbers
// a screen could have.
constexpr int coord_limit = 32767;

// x is judged before y, so a line with both wrong is told about x. For a drag the same wording
// serves the point pressed and the point released.
bool point(std::string_view xs, std::string_view ys, int& x, int& y, std::string& error) {
  if (!number(xs, -coord_limit, coord_limit, x)) return fail(error, "bad x " + quoted(xs));
  if (!number(ys, -coord_limit, coord_limit, y)) return fail(error, "bad y " + quoted(ys));
  return true;
}

// Three forms share the command word, and the second word decides: "dialog" first, then a tool's
// name, then a number. The dialog form comes before the word count is checked because its text may
// have any number of words.
bool parse_click(const std::vector<std::string_view>& w, script_command& out, std::string& error) {
  if (w.size() >= 3 && w[1] == "dialog") {
    out.op = script_op::click_dialog;
    // The text is put together again from its words with one blank between them, so a run of
    // blanks in the script becomes a single one. A closing "shift" is part of the text here:
    // "click dialog OK shift" looks for "OK shift".
    for (size_t i = 2; i < w.size(); i++) out.text += (i > 2 ? " " : "") + std::string(w[i]);
    return true;
  }
  // A bare "click dialog" has two words, misses the branch above and ends here with the usage
  // message.
  if (w.size() < 3 || w.size() > 4)
    return fail(error, "click takes X Y [shift] or TOOL OBJ [shift]");
  if (w.size() == 4) {
    if (w[3] != "shift")
      return fail(error, "unexpected " + quoted(w[3]) + " (only shift may follow)");
    out.shift = true;
  }
  if (tool_named(w[1], out.tool)) {
    out.op = script_op::click_object;
    if (!number(w[2], 0, 255, out.object)) return fail(error, "bad object number " + quoted(w[2]));
    return true;
  }
  out.op = script_op::click_at;
  // A second word that cannot begin a number is more likely a mistyped tool, so "click calculator
  // 3" is told the tool names instead of "bad x".
  if (w[1].empty() || (w[1][0] != '-' && (w[1][0] < '0' || w[1][0] > '9')))
    return fail(error,
                "click needs a point X Y or a tool: calc, clock or spooler, not " + quoted(w[1]));
  return point(w[1], w[2], out.x1, out.y1, error);
}

bool parse_key(std::string_view arg, script_command& out, std::string& error) {
  // More than two characters are required, so a bare "0x" goes on to the name lookup and is
  // reported as an unknown key.
  if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) {
    std::string_view hex = arg.substr(2);
    unsigned v = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // The length test is needed besides ec: 0x12345 fits an unsigned but would lose its top digit
    // in the 16-bit key word.
    if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() > 4)
      return fail(error, "bad key word " + quoted(arg) + " (0x and up to four hex digits)");
    out.key = static_cast<uint16_t>(v);
    return true;
  }
  out.key = script_named_key(arg);
  if (out.key == 0)
    return fail(error, "unknown key " + quoted(arg) +
                           " (Return, Tab, Escape, Backspace, Space, Delete, Up, Down, Left, "
                           "Right, Home, End, PageUp, PageDown, F1 to F10, or 0xHHHH)");
  return true;
}

// rest: what follows the command word. The path is its first word, or the text between a
// pair of double quotes, blanks included (a DOS name holds no double quote).
bool parse_print(std::string_view rest, script_command& out, std::string& error) {
  rest = trim(rest);
  if (rest.empty()) return fail(error, "print needs a DOS path");
  // The empty first entry stands where the path would be, so that the options begin at index 1.
  std::vector<std::string_view> w{std::string_view()};
  if (rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos)
      return fail(error, "print: the path's closing double quote is missing");
    out.text = std::string(rest.substr(1, close - 1));
    if (out.text.empty()) return fail(error, "print needs a DOS path");
    // After this, rest begins just past the closing quote. The next character must be a blank or
    // the end, so "A B"copies is refused and not read as a path with an option.
    rest.remove_prefix(close + 1);
    if (!rest.empty() && !blank(rest[0]))
      return fail(error, "print: a blank must follow the quoted path");
  } else {
    size_t end = 0;
    while (end < rest.size() && !blank(rest[end])) end++;
    out.text = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  for (std::string_view word : words(rest)) w.push_back(word);
  bool copies_seen = false;
  // The options may come in either order, each at most once. A second "copies" or "delete" fails
  // its branch's condition and falls through to the "unexpected" message.
  for (size_t i = 1; i < w.size(); i++) {
    if (w[i] == "copies" && !copies_seen) {
      int n = 0;
      if (i + 1 >= w.size() || !number(w[i + 1], 0, 65535, n))
        return fail(error, "copies needs a number from 0 to 65535");
      // The range check above makes the cast exact; 0 copies is accepted at this level.
      out.copies = static_cast<uint16_t>(n);
      copies_seen = true;
      i++;
    } else if (w[i] == "delete" && !out.delete_after) {
      out.delete_after = true;
    } else {
      return fail(error, "unexpected " + quoted(w[i]) + " (print PATH [copies N] [delete])");
    }
  }
  return true;
}

bool parse_show(std::string_view what, script_command& out, std::string& error) {
  // clang-format off
  struct { const char* name; script_show show; } const table[] = {
    {"calc",    script_show::calc},
    {"clock",   script_show::clock},
    {"spooler", script_show::spooler},
    {"windows", script_show::windows},
    {"bells",   script_show::bells},
    {"printer",   script_show::printer},
    {"dialog",    script_show::dialog},
    {"clipboard", script_show::clipboard},
    {"alarms",    script_show::alarms},
  };
  // clang-format on
  for (const auto& row : table) {
    if (what == row.name) {
      out.show = row.show;
      return true;
    }
  }
  return fail(error,
              "show what? " + quoted(what) +
                  " (calc, clock, spooler, windows, bells, printer, dialog, clipboard or alarms)");
}

bool parse_printer(std::string_view what, script_command& out, std::string& error) {
  // clang-format off
  struct { const char* name; script_printer state; } const table[] = {
    {"ready",   script_printer::ready},
    {"busy",    script_printer::busy},
    {"offline", script_printer::offline},
    {"timeout", script_printer::timeout},
  };
  // clang-format on
  for (const auto& row : table) {
    if (what == row.name) {
      out.printer = row.state;
      return true;
    }
  }
  return fail(error, "printer state " + quoted(what) + "? (ready, busy, offline or timeout)");
}

bool parse_date(std::string_view s, script_command& out, std::string& error) {
  // The length is tested first, so the indexing and the substr calls below stay inside the string.
  // Only the form is checked: 2100-13-32 passes with month 13 and day 32.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !fixed_digits(s.substr(0, 4), 4, out.year) ||
      !fixed_digits(s.substr(5, 2), 2, out.month) || !fixed_digits(s.substr(8, 2), 2, out.day))
    return fail(error, "bad date " + quoted(s) + " (YYYY-MM-DD)");
  return true;
}

bool parse_time(std::string_view s, script_command& out, std::string& error) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !fixed_digits(s.substr(0, 2), 2, out.hour) ||
      !fixed_digits(s.substr(3, 2), 2, out.minute) || !fixed_digits(s.substr(6, 2), 2, out.second))
    return fail(error, "bad time " + quoted(s) + " (HH:MM:SS)");
  return true;
}

bool ends_with_png(std::string_view s) {
  // Five characters are the least that leave a name before the extension; ".png" alone has four
  // and is refused.
  if (s.size() < 5) return false;
  std::string_view ext = s.substr(s.size() - 4);
  // Setting bit 0x20 turns a capital letter into its small one, so .PNG and .Png pass too. The
  // point is compared as it is.
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'n' &&
         (ext[3] | 0x20) == 'g';
}

// n counts the command word as well. The callers that go on to w[1] and beyond do so only after
// this has returned true.
bool arity(const std::vector<std::string_view>& w, size_t n, const char* usage,
           std::string& error) {
  if (w.size() == n) return true;
  return fail(error, std::string("usage: ") + usage);
}

}  // namespace

bool script_parse(std::string_view line, script_command& out, std::string& error) {
  // Starting from a fresh command gives fields the line does not mention their defaults, such as
  // one copy for print, even when the caller uses the same object for each line.
  out = script_command{};
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view t = trim(line);
  // Success with op none means there is nothing to do. An unknown command also leaves op none, but
  // returns false.
  if (t.empty() || t[0] == '#') return true;

  std::vector<std::string_view> w = words(t);
  std::string_view cmd = w[0];
  // What follows the command word and the one blank after it, as written.
  std::string_view rest = t.substr(cmd.size());
  // Exactly one blank goes, and any more belong to the text: "type  a b" types a blank, then "a
  // b". Commands that do not want them trim rest again or work from the words.
  if (!rest.empty()) rest.remove_prefix(1);

  if (cmd == "menu") {
    out.op = script_op::menu;
    out.text = std::string(trim(rest));
    if (out.text.empty()) return fail(error, "menu needs the text of an entry");
    return true;
  }
  if (cmd == "type") {
    out.op = script_op::type;
    // The line's own trailing blanks were trimmed above; the text keeps its inner blanks.
    out.text = std::string(rest);
    if (out.text.empty()) return fail(error, "type needs some text");
    // Each character is looked up now, so a line with one that has no key is refused whole, before
    // any of it is typed. A tab has no entry in the key tables and is refused as well.
    for (char c : out.text)
      if (script_key_word(c) == 0)
        return fail(error, "type: no key types the character with code " +
                               std::to_string(static_cast<unsigned char>(c)));
    return true;
  }
  if (cmd == "key") {
    out.op = script_op::key;
    // "shift" after the key: with the left shift key held (Shift+F6, Shift and an arrow).
    out.shift = w.size() == 3 && w[2] == "shift";
    // With shift set there are known to be three words; otherwise exactly two are required. Either
    // way w[1] exists for parse_key.
    if (!out.shift && !arity(w, 2, "key NAME [shift] or key 0xHHHH [shift]", error)) return false;
    return parse_key(w[1], out, error);
  }
  if (cmd == "click") return parse_click(w, out, error);
  if (cmd == "drag") {
    out.op = script_op::drag;
    if (!arity(w, 5, "drag X1 Y1 X2 Y2", error)) return false;
    return point(w[1], w[2], out.x1, out.y1, error) && point(w[3], w[4], out.x2, out.y2, error);
  }
  if (cmd == "close") {
    out.op = script_op::close;
    if (!arity(w, 2, "close calc|clock|spooler", error)) return false;
    if (!tool_named(w[1], out.tool))
      return fail(error, "close what? " + quoted(w[1]) + " (calc, clock or spooler)");
    return true;
  }
  if (cmd == "wait") {
    out.op = script_op::wait;
    if (!arity(w, 2, "wait MS", error)) return false;
    if (!number(w[1], 0, script_wait_max_ms, out.ms))
      return fail(error, "bad wait " + quoted(w[1]) + " (milliseconds, 0 to " +
                             std::to_string(script_wait_max_ms) + ")");
    return true;
  }
  if (cmd == "sleep") {
    out.op = script_op::sleep;
    if (!arity(w, 2, "sleep MS", error)) return false;
    if (!number(w[1], 0, script_sleep_max_ms, out.ms))
      return fail(error, "bad sleep " + quoted(w[1]) + " (milliseconds of real time, 0 to " +
                             std::to_string(script_sleep_max_ms) + ")");
    return true;
  }
  if (cmd == "date") {
    out.op = script_op::date;
    // The order of the two calls matters: arity has to succeed before w[1] may be read. The other
    // commands with one argument rely on the same order.
    return arity(w, 2, "date YYYY-MM-DD", error) && parse_date(w[1], out, error);
  }
  if (cmd == "time") {
    out.op = script_op::time;
    return arity(w, 2, "time HH:MM:SS", error) && parse_time(w[1], out, error);
  }
  if (cmd == "print") {
    out.op = script_op::print;
    // Gets rest and not the words, because a quoted path may hold blanks that splitting would
    // lose.
    return parse_print(rest, out, error);
  }
  if (cmd == "printer") {
    out.op = script_op::printer;
    return arity(w, 2, "printer ready|busy|offline|timeout", error) &&
           parse_printer(w[1], out, error);
  }
  if (cmd == "copy") {
    out.op = script_op::copy;
    return arity(w, 1, "copy", error);
  }
  if (cmd == "paste") {
    out.op = script_op::paste;
    // The text as written, inner blanks included.
    out.text = std::string(rest);
    if (out.text.empty()) return fail(error, "paste needs some text");
    return true;
  }
  if (cmd == "drain") {
    out.op = script_op::drain;
    return arity(w, 1, "drain", error);
  }
  if (cmd == "show") {
    out.op = script_op::show;
    return arity(w, 2, "show calc|clock|spooler|windows|bells|printer|dialog|clipboard|alarms",
                 error) &&
           parse_show(w[1], out, error);
  }
  if (cmd == "snapshot") {
    out.op = script_op::snapshot;
    if (w.size() != 2 && w.size() != 3) return fail(error, "usage: snapshot FILE.png [TOOL]");
    if (!ends_with_png(w[1])) return fail(error, "a snapshot is a .png file, not " + quoted(w[1]));
    out.text = std::string(w[1]);
    if (w.size() == 3) {
      if (!tool_named(w[2], out.tool))
        return fail(error, "snapshot of what? " + quoted(w[2]) + " (calc, clock or spooler)");
      out.has_tool = true;
    }
    return true;
  }
  out.op = script_op::none;
  return fail(error, "unknown command " + quoted(cmd) +
                         " (menu, type, key, click, drag, close, wait, sleep, date, time, print, "
                         "printer, drain, copy, paste, show, snapshot)");
}

script_line script_read_line(std::istream& in, std::string& line) {
  line.clear();
  for (;;) {
    std::istream::int_type c = in.get();
    if (std::istream::traits_type::eq_int_type(c, std::istream::traits_type::eof())) {
      // Both a failed read and the end of the stream come back as eof; only the bad flag tells
      // them apart. It is tested before line, so a piece read before the failure is not passed off
      // as a whole line.
      if (in.bad()) return script_line::unreadable;
      return line.empty() ? script_line::end : script_line::line;
    }
    if (c == '\n') return script_line::line;
    // Tested after the newline, so a line of exactly script_line_max bytes still counts as a line.
    // On too_long the byte just read is gone and the stream stands inside the long line, so
    // another call would begin there.
    if (line.size() == script_line_max) return script_line::too_long;
    line.push_back(static_cast<char>(c));
  }
}

std::string script_quote(std::string_view s) {
  constexpr size_t shown_max = 60;
  static const char hex[] = "0123456789abcdef";
  std::string out = "'";
  for (size_t i = 0; i < s.size(); i++) {
    // The limit counts bytes of s, not characters written: 60 bytes that all need escaping come
    // out as 240. Text of exactly 60 bytes gets no dots.
    if (i == shown_max) {
      out += "...";
      break;
    }
    // Without the cast a byte such as 0xFF could be negative where char is signed, and the shift
    // below would index outside hex.
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

const char* script_tool_name(script_tool t) {
  switch (t) {
    case script_tool::calc:
      return "calc";
    case script_tool::clock:
      return "clock";
    case script_tool::spooler:
      return "spooler";
  }
  return "?";
}
