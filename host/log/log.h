// What desktrio says to its user on standard error while it runs: where printer 0 prints,
// printer 0's changes of state, a settings file or queue journal that cannot be used, the
// print socket that cannot be had, the files left unprinted at the end.
//
// Every line is written at once as "desktrio: TEXT" on standard error, and handed to the
// listener the program sets (which shows it on the desktop). The lines said before there
// is a listener (the start-up lines, said before the desktop shows) are kept and handed to
// the first listener when it is set, so that it hears every line, in the order said, once.
// Any thread may say a line; the listener hears them in the order standard error has them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// One message; each line of it (split at newlines, empty ones dropped) is a line said.
void log_say(std::string_view text);
// A text of whole lines in the form standard error shows them ("desktrio: TEXT\n" each, as
// the reports built for it are); each is said as log_say says its TEXT.
void log_say_lines(std::string_view lines);

// The listener hears every line from now on, first the ones kept from before the first
// listener (TEXT alone, without "desktrio: "). Called on the thread that says the line, with
// the log's lock held, so that no two lines cross: it must be small (hand the line to
// another thread) and say nothing itself. Null for none: from then on lines go to standard
// error only (as at exit, when what the listener reaches is going away).
void log_set_listener(std::function<void(const std::string& text)> listener);

// At most this many lines are kept for the first listener; beyond it the oldest go (they are
// on standard error still).
inline constexpr size_t log_kept_max = 32;
