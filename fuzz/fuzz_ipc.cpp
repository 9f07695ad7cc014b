// The print socket's request and answer lines on any bytes: a line is read or refused with a
// reason, and what is read is written back as a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ipc/ipc_protocol.h"

namespace {

std::string_view without_newline(const std::string& line) {
  if (line.empty() || line.back() != '\n') std::abort();
  return std::string_view(line).substr(0, line.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  ipc_request request;
  std::string error;
  if (ipc_parse_request(line, &request, &error)) {
    std::string again = ipc_format_request(request);
    if (again.size() > ipc_max_line) std::abort();
    ipc_request back;
    if (!ipc_parse_request(without_newline(again), &back, &error)) std::abort();
    if (back.kind != request.kind || back.path != request.path || back.copies != request.copies ||
        back.delete_after != request.delete_after)
      std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  ipc_answer answer;
  if (ipc_parse_answer(line, &answer)) {
    ipc_answer back;
    if (!ipc_parse_answer(without_newline(ipc_format_answer(answer)), &back)) std::abort();
    if (back.kind != answer.kind || back.text != answer.text) std::abort();
  }
  return 0;
}
