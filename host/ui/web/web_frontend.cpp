#include "host/ui/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "host/ui/web/web_keys.h"

// The page's side of these calls is Module.desktrio, which page.js sets up.
// clang-format off
EM_JS(void, web_show, (const uint8_t* rgba, int w, int h, int x, int y, int rw, int rh), {
  Module.desktrio.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h, x, y, rw, rh);
});
EM_JS(void, web_ring, (), { Module.desktrio.bell(); });
EM_JS(void, web_key_pointer, (int on, int x, int y), { Module.desktrio.keyPointer(on, x, y); });
EM_JS(void, web_cursor, (int form, int visible), { Module.desktrio.cursor(form, visible); });
EM_JS(void, web_attention, (const char* title, const char* text), {
  Module.desktrio.attention(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, web_leaving, (int loses), { Module.desktrio.leaving(loses !== 0); });
EM_JS(void, web_copy, (const char* text), { Module.desktrio.copy(UTF8ToString(text)); });
// The next queued event: its kind (0 for none), with x, y and the modifiers in nums and the
// key's code and name in code and key; a paste's text waits for web_taken_text, its size in
// bytes (UTF-8) in nums[3].
EM_JS(int, web_take, (int* nums, char* code, char* key, int text_max), {
  var e = Module.desktrio.take();
  if (!e) return 0;
  var text = e.text || "";
  Module.desktrio.takenText = text;
  HEAP32[nums >> 2] = e.x | 0;
  HEAP32[(nums >> 2) + 1] = e.y | 0;
  HEAP32[(nums >> 2) + 2] = e.mods | 0;
  HEAP32[(nums >> 2) + 3] = lengthBytesUTF8(text);
  stringToUTF8(e.code || "", code, text_max);
  stringToUTF8(e.key || "", key, text_max);
  return e.kind;
});
// The taken event's text, into size bytes and a terminating 0.
EM_JS(void, web_taken_text, (char* out, int size), {
  stringToUTF8(Module.desktrio.takenText, out, size + 1);
  Module.desktrio.takenText = "";
});
EM_JS(void, web_pause_js, (int ms), {
  Asyncify.handleSleep(function(wakeUp) {
    var done = false;
    var timer = 0;
    var end = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      Module.desktrio.wake = null;
      // The program may end on the way (File > Quit, Ctrl+Q): its exit is no error of the page.
      try {
        wakeUp();
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    };
    timer = setTimeout(end, Module.desktrio.pending() ? 0 : ms);
    Module.desktrio.wake = end;
  });
});
EM_JS(int, web_watched, (), { return Module.desktrio.watch ? 1 : 0; });
EM_JS(void, web_layout, (const char* json), { Module.desktrio.layout = JSON.parse(UTF8ToString(json)); });
// clang-format on

namespace {

// The kinds of event the page queues.
enum web_event_kind {
  web_none = 0,
  web_move = 1,
  web_down = 2,
  web_up = 3,
  web_keydown = 4,
  web_paste = 5,
};

// The page hands over at most this much of a pasted text; the environment types at most
// env_core::paste_max_keys keys of it.
constexpr int paste_max_bytes = 64 * 1024;

}  // namespace

void web_pause(int ms) { web_pause_js(std::max(ms, 0)); }

void web_clock::wait_until_us(int64_t deadline_us) {
  for (;;) {
    int64_t left = deadline_us - now_us();
    if (left <= 0) return;
    web_pause(static_cast<int>(std::min<int64_t>((left + 999) / 1000, INT_MAX)));
  }
}

web_frontend::web_frontend(const env_screen& screen)
    : rgba_(static_cast<size_t>(screen.width()) * screen.height() * 4, 255),
      width_(screen.width()),
      height_(screen.height()) {}

void web_frontend::present(const env_screen& screen, const env_region& dirty) {
  if (dirty.empty()) return;
  const env_rgb* pal = screen.palette();
  const uint8_t* px = screen.pixels();
  int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  for (const env_rect& r : dirty) {
    int rx0 = std::max(r.x, 0), ry0 = std::max(r.y, 0);
    int rx1 = std::min(r.x + r.w, width_), ry1 = std::min(r.y + r.h, height_);
    for (int y = ry0; y < ry1; y++) {
      for (int x = rx0; x < rx1; x++) {
        size_t at = static_cast<size_t>(y) * width_ + x;
        const env_rgb& c = pal[px[at] & 15];
        uint8_t* out = &rgba_[at * 4];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = 255;
      }
    }
    if (rx0 < rx1 && ry0 < ry1) {
      x0 = std::min(x0, rx0);
      y0 = std::min(y0, ry0);
      x1 = std::max(x1, rx1);
      y1 = std::max(y1, ry1);
    }
  }
  if (x0 < x1 && y0 < y1) web_show(rgba_.data(), width_, height_, x0, y0, x1 - x0, y1 - y0);
}

void web_frontend::pointer(int form, bool visible) {
  int shown = visible ? form : -2;
  if (shown == shown_form_) return;
  shown_form_ = shown;
  web_cursor(form, visible ? 1 : 0);
}

void web_frontend::key_pointer(bool on, int x, int y) { web_key_pointer(on ? 1 : 0, x, y); }

void web_frontend::bell() { web_ring(); }

void web_frontend::attention(const std::string& title, const std::string& text) {
  web_attention(title.c_str(), text.c_str());
}

void web_frontend::set_clipboard(const std::string& text) { web_copy(text.c_str()); }

bool web_frontend::take_input(env_core& core) {
  constexpr int text_max = 64;
  int nums[4];
  char code[text_max], key[text_max];
  bool any = false;
  for (;;) {
    int kind = web_take(nums, code, key, text_max);
    if (kind == web_none) return any;
    any = true;
    int x = std::clamp(nums[0], 0, width_ - 1), y = std::clamp(nums[1], 0, height_ - 1);
    switch (kind) {
      case web_move:
        core.input_move(x, y);
        break;
      case web_down:
      case web_up:
        core.input_move(x, y);
        core.input_button(kind == web_down, x, y);
        break;
      case web_keydown: {
        web_key k = web_key_of(code, key, static_cast<unsigned>(nums[2]));
        if (k.word != 0) core.input_key(k.word, k.shift);
        break;
      }
      case web_paste: {
        std::string text(static_cast<size_t>(std::clamp(nums[3], 0, paste_max_bytes)), '\0');
        web_taken_text(text.data(), static_cast<int>(text.size()));
        text.resize(std::strlen(text.c_str()));  // a character cut at the end is left out
        core.paste_text(text);
        break;
      }
      default:
        break;
    }
  }
}

void web_frontend::poll(env_core& core) {
  take_input(core);
  // The accessory is spinning (printing): the page gets a turn now and then, so that it
  // draws what changed and stays responsive.
  int64_t now = core.clock().now_us();
  if (now - last_turn_us_ >= spin_turn_us) {
    turn(0);
    last_turn_us_ = core.clock().now_us();
    take_input(core);
  }
}

bool web_frontend::wait(env_core& core, int64_t deadline_us) {
  for (;;) {
    if (take_input(core)) return true;
    int64_t now = core.clock().now_us();
    if (now >= deadline_us) return true;
    int64_t left_ms = deadline_us == INT64_MAX ? 1000 : (deadline_us - now + 999) / 1000;
    turn(static_cast<int>(std::min<int64_t>(left_ms, 1000)));
    last_turn_us_ = core.clock().now_us();
  }
}

void web_frontend::turn(int ms) {
  if (layout_ && web_watched()) web_layout(layout_().c_str());
  if (leaving_) {
    bool loses = leaving_();
    if (loses != told_leaving_) web_leaving(loses ? 1 : 0);
    told_leaving_ = loses;
  }
  web_pause(ms);
}
