// The script language: what each good line means and what each bad line is told.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>

#include "host/ui/headless/script.h"

namespace {

// One line the parser must accept, the operation it must give, and a check of the fields that
// matter for it. Rows with nothing more to look at use an empty check.
struct good_case {
  const char* line;
  script_op op;
  std::function<void(const script_command&)> check;
};

// Covers each command with at least one accepted line, plus the edges: blanks and a carriage
// return around the text, either case for key names and for the 0x prefix, options in both orders,
// and the longest wait allowed. A new command or option needs its row here and its refusals in the
// next test.
TEST(ScriptParse, GoodLines) {
  using c = const script_command&;
  // clang-format off
  const good_case cases[] = {
    {"",                              script_op::none,     [](c) {}},
    {"   \t ",                        script_op::none,     [](c) {}},
    {"# open the calculator",         script_op::none,     [](c) {}},
    {"  # indented comment",          script_op::none,     [](c) {}},
    {"menu Calculator",               script_op::menu,     [](c k) { EXPECT_EQ(k.text, "Calculator"); }},
    {"menu   Print Spooler  \r",      script_op::menu,     [](c k) { EXPECT_EQ(k.text, "Print Spooler"); }},
    {"menu Close Accessories",        script_op::menu,     [](c k) { EXPECT_EQ(k.text, "Close Accessories"); }},
    {"type 12+3=",                    script_op::type,     [](c k) { EXPECT_EQ(k.text, "12+3="); }},
    {"type  a b",                     script_op::type,     [](c k) { EXPECT_EQ(k.text, " a b"); }},
    {"type #",                        script_op::type,     [](c k) { EXPECT_EQ(k.text, "#"); }},
    {"key Return",                    script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x1C0D); }},
    {"key tab",                       script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x0F09); }},
    {"key Escape",                    script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x011B); }},
    {"key Backspace",                 script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x0E08); }},
    {"key 0x1C0D",                    script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x1C0D); }},
    {"key 0X3b",                      script_op::key,      [](c k) { EXPECT_EQ(k.key, 0x003B); }},
    {"click 100 200",                 script_op::click_at, [](c k) { EXPECT_EQ(k.x1, 100); EXPECT_EQ(k.y1, 200); EXPECT_FALSE(k.shift); }},
    {"click 0 0 shift",               script_op::click_at, [](c k) { EXPECT_TRUE(k.shift); }},
    {"click calc 13",                 script_op::click_object, [](c k) { EXPECT_EQ(k.tool, script_tool::calc); EXPECT_EQ(k.object, 13); }},
    {"click spooler 4 shift",         script_op::click_object, [](c k) { EXPECT_EQ(k.tool, script_tool::spooler); EXPECT_EQ(k.object, 4); EXPECT_TRUE(k.shift); }},
    {"click clock 0",                 script_op::click_object, [](c k) { EXPECT_EQ(k.tool, script_tool::clock); }},
    {"drag 10 20 300 -5",             script_op::drag,     [](c k) { EXPECT_EQ(k.x1, 10); EXPECT_EQ(k.y1, 20); EXPECT_EQ(k.x2, 300); EXPECT_EQ(k.y2, -5); }},
    {"close spooler",                 script_op::close,    [](c k) { EXPECT_EQ(k.tool, script_tool::spooler); }},
    {"wait 0",                        script_op::wait,     [](c k) { EXPECT_EQ(k.ms, 0); }},
    {"wait 61000",                    script_op::wait,     [](c k) { EXPECT_EQ(k.ms, 61000); }},
    {"wait 2678400000",               script_op::wait,     [](c k) { EXPECT_EQ(k.ms, script_wait_max_ms); }},
    {"sleep 250",                     script_op::sleep,    [](c k) { EXPECT_EQ(k.ms, 250); }},
    {"date 1999-03-07",               script_op::date,     [](c k) { EXPECT_EQ(k.year, 1999); EXPECT_EQ(k.month, 3); EXPECT_EQ(k.day, 7); }},
    {"date 2100-13-32",               script_op::date,     [](c k) { EXPECT_EQ(k.month, 13); }},  // the OS judges it
    {"time 23:59:58",                 script_op::time,     [](c k) { EXPECT_EQ(k.hour, 23); EXPECT_EQ(k.minute, 59); EXPECT_EQ(k.second, 58); }},
    {"print C:\\MEMO.TXT",            script_op::print,    [](c k) { EXPECT_EQ(k.text, "C:\\MEMO.TXT"); EXPECT_EQ(k.copies, 1); EXPECT_FALSE(k.delete_after); }},
    {"print A.TXT copies 3 delete",   script_op::print,    [](c k) { EXPECT_EQ(k.copies, 3); EXPECT_TRUE(k.delete_after); }},
    {"print A.TXT delete copies 0",   script_op::print,    [](c k) { EXPECT_EQ(k.copies, 0); EXPECT_TRUE(k.delete_after); }},
    {"print \"C:\\MY FILE.TXT\" copies 2", script_op::print, [](c k) { EXPECT_EQ(k.text, "C:\\MY FILE.TXT"); EXPECT_EQ(k.copies, 2); }},
    {"print  \"A  B\"",              script_op::print,    [](c k) { EXPECT_EQ(k.text, "A  B"); EXPECT_FALSE(k.delete_after); }},
    {"printer offline",               script_op::printer,  [](c k) { EXPECT_EQ(k.printer, script_printer::offline); }},
    {"printer timeout",               script_op::printer,  [](c k) { EXPECT_EQ(k.printer, script_printer::timeout); }},
    {"drain",                         script_op::drain,    [](c) {}},
    {"copy",                          script_op::copy,     [](c) {}},
    {"paste 3 * 2 =",                 script_op::paste,    [](c k) { EXPECT_EQ(k.text, "3 * 2 ="); }},
    {"show clipboard",                script_op::show,     [](c k) { EXPECT_EQ(k.show, script_show::clipboard); }},
    {"show calc",                     script_op::show,     [](c k) { EXPECT_EQ(k.show, script_show::calc); }},
    {"show windows",                  script_op::show,     [](c k) { EXPECT_EQ(k.show, script_show::windows); }},
    {"show printer",                  script_op::show,     [](c k) { EXPECT_EQ(k.show, script_show::printer); }},
    {"\tshow bells  ",                script_op::show,     [](c k) { EXPECT_EQ(k.show, script_show::bells); }},
    {"snapshot out/panels.PNG",       script_op::snapshot, [](c k) { EXPECT_EQ(k.text, "out/panels.PNG"); EXPECT_FALSE(k.has_tool); }},
    {"snapshot c.png clock",          script_op::snapshot, [](c k) { EXPECT_TRUE(k.has_tool); EXPECT_EQ(k.tool, script_tool::clock); }},
  };
  // clang-format on
  for (const auto& k : cases) {
    script_command cmd;
    std::string error;
    // ASSERT and not EXPECT: after a refusal the command may be half filled, and the checks below
    // would only add misleading failures. It ends the whole test, so the rows after the first
    // refused line are not tried.
    ASSERT_TRUE(script_parse(k.line, cmd, error)) << k.line << ": " << error;
    EXPECT_EQ(cmd.op, k.op) << k.line;
    // A failure in here is reported at the row's own EXPECT in the table, which is what identifies
    // the script line.
    k.check(cmd);
  }
}

// Each refusal must name its reason, not merely happen. Several rows sit just past a limit: wait
// 2678400001 is one millisecond over 31 days, sleep 60001 one over a minute, and key 0x12345 has
// one digit too many.
TEST(ScriptParse, BadLinesSayWhatIsWrong) {
  struct bad_case {
    const char* line;
    // Matched anywhere in the message, so the lists of choices that follow can grow without
    // touching the table.
    const char* says;  // a piece of the message
  };
  // clang-format off
  const bad_case cases[] = {
    {"clik 1 2",                   "unknown command 'clik'"},
    {"Menu Calculator",            "unknown command 'Menu'"},
    {"menu   ",                    "menu needs"},
    {"type",                       "type needs"},
    {"type caf\xc3\xa9",           "no key types"},
    {"key",                        "usage: key"},
    {"key Hyper",                  "unknown key 'Hyper'"},
    {"key 0x12345",                "bad key word"},
    {"key 0xZZ",                   "bad key word"},
    {"click",                      "click takes"},
    {"click 10",                   "click takes"},
    {"click 10 20 ctrl",           "unexpected 'ctrl'"},
    {"click 10 twenty",            "bad y 'twenty'"},
    {"click calculator 3",         "not 'calculator'"},
    {"click calc -1",              "bad object number"},
    {"click calc x",               "bad object number"},
    {"click 99999 0",              "bad x"},
    {"drag 1 2 3",                 "usage: drag"},
    {"drag 1 2 3 x",               "bad y 'x'"},
    {"close",                      "usage: close"},
    {"close desk",                 "close what? 'desk'"},
    {"wait",                       "usage: wait"},
    {"wait -5",                    "bad wait"},
    {"wait 1.5",                   "bad wait"},
    {"wait 2678400001",            "bad wait"},
    {"sleep 60001",                "bad sleep"},
    {"sleep",                      "usage: sleep"},
    {"date 1999-3-7",              "bad date"},
    {"date 07.03.1999",            "bad date"},
    {"date 1999-03-07 x",          "usage: date"},
    {"time 9:05:00",               "bad time"},
    {"time 09:05",                 "bad time"},
    {"print",                      "print needs"},
    {"print A.TXT copies",         "copies needs"},
    {"print A.TXT copies 70000",   "copies needs"},
    {"print A.TXT copies 2 copies 3", "unexpected 'copies'"},
    {"print A.TXT twice",          "unexpected 'twice'"},
    {"print \"A B.TXT",            "closing double quote"},
    {"print \"\" copies 2",        "print needs"},
    {"print \"A B\"copies 2",      "a blank must follow"},
    {"printer jammed",             "printer state 'jammed'"},
    {"drain now",                  "usage: drain"},
    {"copy all",                   "usage: copy"},
    {"paste",                      "paste needs"},
    {"show",                       "usage: show"},
    {"show desk",                  "show what? 'desk'"},
    {"snapshot",                   "usage: snapshot"},
    {"snapshot screen.bmp",        "a snapshot is a .png file"},
    {"snapshot .png",              "a snapshot is a .png file"},
    {"snapshot a.png desk",        "snapshot of what? 'desk'"},
    {"snapshot a.png calc x",      "usage: snapshot"},
  };
  // clang-format on
  for (const auto& k : cases) {
    script_command cmd;
    std::string error;
    // EXPECT lets the loop go on, so one run shows all the rows that fail.
    EXPECT_FALSE(script_parse(k.line, cmd, error)) << k.line;
    EXPECT_NE(error.find(k.says), std::string::npos) << k.line << " said: " << error;
  }
}

// A message quotes what the line said, but never puts control characters or other bytes on
// the terminal as they are, and never the whole of a very long word.
TEST(ScriptParse, MessagesShowOddBytesEscapedAndLongWordsCut) {
  // The line is a std::string and not a char pointer because one row holds a zero byte, which
  // would end a C string early.
  struct quote_case {
    std::string line;
    std::string says;
  };
  // In the first row the length 8 is given by hand so that the text after the zero byte is kept. A
  // zero or an escape byte is not a blank, so it stays within its word and reaches the message
  // through script_quote.
  const quote_case cases[] = {
      {std::string("cl\0k 1 2", 8), "unknown command 'cl\\x00k'"},
      {"\x1b[2Jshow calc", "unknown command '\\x1b[2Jshow'"},
      {"show \xff\xfe", "show what? '\\xff\\xfe'"},
      {"wait 12\x7f", "bad wait '12\\x7f'"},
      {"close " + std::string(5000, 'c'), "close what? '" + std::string(60, 'c') + "...'"},
  };
  for (const auto& k : cases) {
    script_command cmd;
    std::string error;
    EXPECT_FALSE(script_parse(k.line, cmd, error));
    EXPECT_NE(error.find(k.says), std::string::npos) << "said: " << error;
    // The 5000-character word shrinks to 60 characters, three dots and two quotes, 65 in all,
    // which leaves ample room for the fixed wording around it. The bound would be broken if a
    // message took in the word uncut.
    EXPECT_LT(error.size(), 200u);
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second. The test therefore holds on both kinds of platform.
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "said: " << error;
  }
  // A backslash is printable and passes through undoubled, so a DOS path in a message reads as it
  // was written in the script.
  EXPECT_EQ(script_quote("C:\\DOCS\\A.TXT"), "'C:\\DOCS\\A.TXT'") << "backslashes stay";
}

// A stream whose reads fail after its first few bytes, as a file on a failing disk does.
class failing_buf : public std::streambuf {
 public:
  // The whole string becomes the read area at once, so its characters are served without any call
  // to underflow. The area points into first_, so the object must stay where it was built while a
  // stream reads from it.
  explicit failing_buf(std::string first) : first_(std::move(first)) {
    setg(first_.data(), first_.data(), first_.data() + first_.size());
  }

 protected:
  // Called once the read area is used up. The stream's get() catches the exception, sets its bad
  // flag and returns eof, since the stream was not asked to throw; that flag is what
  // script_read_line looks at.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  // Owns the bytes the read area points to.
  std::string first_;
};

// Walks one stream through ordinary lines, an empty one, one of exactly the limit and one a byte
// over it, then uses two further streams for the end of a script and for a failing read.
TEST(ScriptRead, LinesAreReadNoFurtherThanTheLimit) {
  std::istringstream in("menu Calculator\r\n\nshow calc\n" + std::string(script_line_max, 'x') +
                        "\n" + std::string(script_line_max + 1, 'y') + "\nlast");
  std::string line;
  EXPECT_EQ(script_read_line(in, line), script_line::line);
  EXPECT_EQ(line, "menu Calculator\r") << "the parser drops the carriage return";
  EXPECT_EQ(script_read_line(in, line), script_line::line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(script_read_line(in, line), script_line::line);
  EXPECT_EQ(line, "show calc");
  // Here 4096 bytes are followed by the newline, which is looked at before the length, so the line
  // is whole and not too long.
  EXPECT_EQ(script_read_line(in, line), script_line::line);
  EXPECT_EQ(line.size(), script_line_max);
  // The 4097th byte is what brings the refusal, and line keeps no more than the 4096 before it.
  // The stream now stands within the long line, so the unfinished last line is tested on a new
  // stream below.
  EXPECT_EQ(script_read_line(in, line), script_line::too_long);
  EXPECT_LE(line.size(), script_line_max);

  std::istringstream tail("show bells\nlast");
  EXPECT_EQ(script_read_line(tail, line), script_line::line);
  EXPECT_EQ(script_read_line(tail, line), script_line::line);
  EXPECT_EQ(line, "last") << "a last line without its newline";
  // Asked twice, because a stream already at its end must go on giving end, and not the last line
  // again: line is cleared at the start of each call.
  EXPECT_EQ(script_read_line(tail, line), script_line::end);
  EXPECT_EQ(script_read_line(tail, line), script_line::end);

  // The failure comes after "sh", in the middle of a line. Giving that piece out as a last line
  // would run a command cut short, so unreadable is expected.
  failing_buf buf("show bells\nsh");
  std::istream broken(&buf);
  EXPECT_EQ(script_read_line(broken, line), script_line::line);
  EXPECT_EQ(line, "show bells");
  EXPECT_EQ(script_read_line(broken, line), script_line::unreadable)
      << "a read that fails is no end of the script";
}

// Each word is the row's first scan code plus the position of the character in the row, with the
// character itself in the low byte. 'm' is at position 7 of the row that starts at 0x2B, which
// gives scan code 0x32 and the word 0x326D. A shifted character has the scan code of its key: '%'
// is at position 4 from 0x02, hence 0x0625.
TEST(ScriptKeys, TypedCharactersMakeThePcKeyWords) {
  struct key_case {
    char c;
    // 0 is expected for a character that has no key. '\0' needs its own row, because strchr finds
    // the terminator of any string and would otherwise report a match.
    uint16_t word;
  };
  // clang-format off
  const key_case cases[] = {
    {'1', 0x0231}, {'0', 0x0B30}, {'=', 0x0D3D}, {'+', 0x0D2B}, {'*', 0x092A},
    {'q', 0x1071}, {'E', 0x1245}, {'m', 0x326D}, {'/', 0x352F}, {'.', 0x342E},
    {'\\', 0x2B5C}, {'%', 0x0625}, {' ', 0x3920}, {'~', 0x297E}, {'\t', 0}, {'\0', 0},
  };
  // clang-format on
  for (const auto& k : cases) EXPECT_EQ(script_key_word(k.c), k.word) << int{k.c};
}

}  // namespace
