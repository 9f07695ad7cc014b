// The request format between desktrio and the programs that print through it.
//
// One request or answer is one line of at most ipc_max_line bytes, its '\n' included; the
// bytes of a line are printable (32 to 126, or 128 to 255), so a name can hold neither a
// line break nor a zero. A program asks, and waits for the answer, one request at a time:
//
//   where <absolute Linux path>          ok <DOS path of the drive that holds it>
//                                        error <why>
//   print <copies> <0|1> <DOS path>      queued              (the spooler took it)
//                                        dropped <why>       (it answered, but did not)
//                                        error <why>         (nothing was asked of it)
//
// copies is 0 to 65535 in decimal (0 prints one copy), the second number 1 to delete the
// file once printed. Anything else is answered with "error" and the connection stays usable,
// except a line too long, after which it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t ipc_max_line = 1024;
// The spooler keeps names of up to 71 characters.
constexpr size_t ipc_max_dos_name = 71;
// ... and prints files of up to 4 GiB: its file position has 32 bits.
constexpr uint64_t ipc_max_file_bytes = uint64_t(1) << 32;
// The text of the error that answers "where" for a file on none of the drives; any other
// error (too many connections, say) is about the request, not the file.
constexpr const char* ipc_not_on_drives = "no file there on any of desktrio's drives";

struct ipc_request {
  enum kind_t { where, print } kind = where;
  std::string path;  // Linux path for where, DOS path for print
  uint16_t copies = 1;
  bool delete_after = false;
};

struct ipc_answer {
  enum kind_t { ok, queued, dropped, error } kind = error;
  std::string text;
};

// A line (without its '\n'); false with the reason in *error.
bool ipc_parse_request(std::string_view line, ipc_request* out, std::string* error);
bool ipc_parse_answer(std::string_view line, ipc_answer* out);
// The lines, '\n' included.
std::string ipc_format_request(const ipc_request& r);
std::string ipc_format_answer(const ipc_answer& a);
// Bytes that may stand in a line.
bool ipc_printable(std::string_view s);
