// What the desktop's clipboard reads of the tools and types into them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The calculator's display as it shows, without the blanks in front and with its sign
// ("-12.5", "error"); "" while its window is closed, and while the Clock's window is in front
// (top_window), where Ctrl+C is the Clock's own key: it switches between the time and the
// alarm time, and no other key does.
std::string app_copy_text(int top_window);

// The key words that a pasted text types into the window in front (top_window, 0 for none):
// into the calculator the characters its key map knows, into the clock the digits; the rest
// of the text is dropped, and nothing goes to a window that takes no keys. A minus at the
// start of the text, before a number, types that number negative (its digits, then the sign
// key), so that a negative result copied out pastes back as it was.
std::vector<uint16_t> app_paste_keys(std::string_view text, int top_window);
