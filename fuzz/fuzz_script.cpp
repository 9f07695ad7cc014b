// The script language's parser on any line: it answers every line, a command or a reason,
// and a command's numbers lie within what the language allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ui/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Each line of the input on its own, as the front end reads them.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    script_command cmd;
    std::string error;
    if (!script_parse(line, cmd, error)) {
      if (error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    if (cmd.op == script_op::wait && (cmd.ms < 0 || cmd.ms > script_wait_max_ms)) std::abort();
    if (cmd.op == script_op::sleep && (cmd.ms < 0 || cmd.ms > script_sleep_max_ms)) std::abort();
  }
  return 0;
}
