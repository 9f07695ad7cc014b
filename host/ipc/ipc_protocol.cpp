/*
 * Converts requests and answers between structs and single text lines. Both parsers take a line
 * without its newline and split off leading words with take_word, while the formatters add the
 * newline. A path or reason comes last on its line and is taken whole, so it may contain spaces.
 * ipc_parse_request and ipc_parse_answer write their result only when the line is accepted.
 */
#include "host/ipc/ipc_protocol.h"

#include <charconv>

namespace {

bool take_word(std::string_view* s, std::string_view* word) {
  size_t sp = s->find(' ');
  // Without a space, both views are left untouched; ipc_parse_answer relies on this for a bare
  // "queued".
  if (sp == std::string_view::npos) return false;
  *word = s->substr(0, sp);
  s->remove_prefix(sp + 1);
  return true;
}

bool parse_number(std::string_view w, uint32_t max, uint32_t* out) {
  // Five digits reach 99999 at most, which fits in v, so the conversion cannot overflow; 65536 is
  // then refused by max. An empty word, as two spaces in a row give, is refused too.
  if (w.empty() || w.size() > 5) return false;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
  }
  uint32_t v = 0;
  std::from_chars(w.data(), w.data() + w.size(), v);
  if (v > max) return false;
  *out = v;
  return true;
}

}  // namespace

bool ipc_printable(std::string_view s) {
  // unsigned char keeps bytes from 128 up positive, so they are not taken for control characters.
  for (unsigned char c : s) {
    if (c < 32 || c == 127) return false;
  }
  return true;
}

bool ipc_parse_request(std::string_view line, ipc_request* out, std::string* error) {
  if (!ipc_printable(line)) {
    *error = "a request holds printable characters only";
    return false;
  }
  std::string_view rest = line, word;
  if (!take_word(&rest, &word)) {
    *error = "unknown request";
    return false;
  }
  ipc_request r;
  if (word == "where") {
    r.kind = ipc_request::where;
    if (rest.empty() || rest[0] != '/') {
      *error = "where needs an absolute path";
      return false;
    }
  } else if (word == "print") {
    r.kind = ipc_request::print;
    std::string_view copies, del;
    uint32_t n = 0, d = 0;
    // take_word must find a space after the number, so "print 2" fails here, while "print 2 0 C:\A
    // B.TXT" goes on with "0 C:\A B.TXT".
    if (!take_word(&rest, &copies) || !parse_number(copies, 65535, &n)) {
      *error = "print needs a number of copies from 0 to 65535";
      return false;
    }
    if (!take_word(&rest, &del) || !parse_number(del, 1, &d)) {
      *error = "print needs 0 or 1 for deleting the file";
      return false;
    }
    r.copies = static_cast<uint16_t>(n);
    r.delete_after = d == 1;
    if (rest.empty()) {
      *error = "print needs a DOS name";
      return false;
    }
  } else {
    *error = "unknown request";
    return false;
  }
  r.path = std::string(rest);
  *out = std::move(r);
  return true;
}

bool ipc_parse_answer(std::string_view line, ipc_answer* out) {
  std::string_view rest = line, word = line;
  // A line of one word leaves word as the whole line, and rest is cleared so that it does not
  // become the text.
  if (!take_word(&rest, &word)) rest = {};
  if (word == "ok" && !rest.empty()) {
    out->kind = ipc_answer::ok;
  } else if (word == "queued" && rest.empty()) {
    out->kind = ipc_answer::queued;
  } else if (word == "dropped") {
    out->kind = ipc_answer::dropped;
  } else if (word == "error") {
    out->kind = ipc_answer::error;
  } else {
    return false;
  }
  out->text = std::string(rest);
  return true;
}

// The path goes in unchecked: a newline in it would split the request, so the caller must test it
// with ipc_printable first.
std::string ipc_format_request(const ipc_request& r) {
  if (r.kind == ipc_request::where) return "where " + r.path + "\n";
  return "print " + std::to_string(r.copies) + " " + (r.delete_after ? "1 " : "0 ") + r.path + "\n";
}

std::string ipc_format_answer(const ipc_answer& a) {
  switch (a.kind) {
    case ipc_answer::ok:
      return "ok " + a.text + "\n";
    case ipc_answer::queued:
      return "queued\n";
    case ipc_answer::dropped:
      return "dropped " + a.text + "\n";
    case ipc_answer::error:
      break;
  }
  return "error " + a.text + "\n";
}
