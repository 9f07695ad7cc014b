/*
 * Hands the page a copy of the printed bytes, since wasm memory may be reused after the call.
 */
#include "host/ui/web/web_printer.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, web_printed, (const uint8_t* data, size_t size), {
  Module.desktrio.printed(HEAPU8.slice(data, data + size));
});
// clang-format on

printer_write_result web_printer_device::write(const uint8_t* data, size_t size) {
  if (size > 0) web_printed(data, size);
  return {size, false};
}
