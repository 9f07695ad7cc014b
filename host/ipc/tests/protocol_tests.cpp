// The request format: what parses, what is refused, and that a line goes there and back.
#include <gtest/gtest.h>

#include <string>

#include "host/ipc/ipc_protocol.h"

namespace {

TEST(IpcProtocol, Requests) {
  struct request_case {
    // A std::string can hold a NUL inside the line: the case built with length 10 keeps the NUL
    // and the 'b' after it, where a plain literal would end at "/a".
    std::string line;
    bool ok;
    ipc_request::kind_t kind = ipc_request::where;
    // Paths may contain spaces and bytes above 0x7f, which come through unchanged, but control
    // characters such as tab and 0x7f make the line invalid.
    std::string path = "";
    // The full 16-bit range is accepted, 0 included. 65536 must be refused rather than wrap round
    // to 0.
    uint16_t copies = 1;
    bool del = false;
  };
  // clang-format off
  const request_case cases[] = {
    {"where /home/me/a.txt",          true,  ipc_request::where, "/home/me/a.txt", 1, false},
    {"where /a b/c d.txt",            true,  ipc_request::where, "/a b/c d.txt",   1, false},
    {"print 1 0 C:\\A.TXT",           true,  ipc_request::print, "C:\\A.TXT",      1, false},
    {"print 0 1 C:\\DIR\\A B.TXT",    true,  ipc_request::print, "C:\\DIR\\A B.TXT", 0, true},
    {"print 65535 0 C:\\A",           true,  ipc_request::print, "C:\\A",      65535, false},
    {"print 65536 0 C:\\A",           false},
    {"print 99999999999 0 C:\\A",     false},
    {"print -1 0 C:\\A",              false},
    {"print 1 2 C:\\A",               false},
    {"print 1 0 ",                    false},
    {"print 1 0",                     false},
    {"print x 0 C:\\A",               false},
    {"where relative/path",           false},
    {"where ",                        false},
    {"where",                         false},
    {"",                              false},
    {"remove C:\\A",                  false},
    {"WHERE /a",                      false},
    {std::string("where /a\0b", 10),  false},
    {"where /a\tb",                   false},
    {"print 1 0 C:\\A\x7f",           false},
    {"where /caf\xc3\xa9",            true,  ipc_request::where, "/caf\xc3\xa9",   1, false},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    ipc_request r;
    std::string why;
    ASSERT_EQ(ipc_parse_request(k.line, &r, &why), k.ok) << why;
    if (!k.ok) {
      // A refused line must come with a reason. Its other fields are left at their defaults in the
      // table and are not compared.
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_EQ(r.path, k.path);
    EXPECT_EQ(r.copies, k.copies);
    EXPECT_EQ(r.delete_after, k.del);
    // And back: the formatted line is the one parsed.
    EXPECT_EQ(ipc_format_request(r), k.line + "\n");
  }
}

TEST(IpcProtocol, Answers) {
  struct answer_case {
    std::string line;
    bool ok;
    ipc_answer::kind_t kind = ipc_answer::error;
    // The text is whatever follows the first space, so "dropped the print queue is full" gives the
    // kind dropped and the rest as the reason. "ok" is refused without a text, and "queued" is
    // refused with one.
    std::string text = "";
  };
  // clang-format off
  const answer_case cases[] = {
    {"ok C:\\A.TXT",                   true,  ipc_answer::ok,      "C:\\A.TXT"},
    {"queued",                         true,  ipc_answer::queued,  ""},
    {"dropped the print queue is full", true, ipc_answer::dropped, "the print queue is full"},
    {"error no such file",             true,  ipc_answer::error,   "no such file"},
    {"ok",                             false},
    {"queued later",                   false},
    {"maybe",                          false},
    {"",                               false},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    ipc_answer a;
    ASSERT_EQ(ipc_parse_answer(k.line, &a), k.ok);
    if (!k.ok) continue;
    EXPECT_EQ(a.kind, k.kind);
    EXPECT_EQ(a.text, k.text);
    // For "queued" the empty text must not leave a trailing space, or the line would differ from
    // the one parsed.
    EXPECT_EQ(ipc_format_answer(a), k.line + "\n");
  }
}

}  // namespace
