// What a cell of the grid looks like in a terminal: the character (Unicode where the terminal
// speaks UTF-8, ASCII and curses' line drawing where it does not) and the colours.
#pragma once

#include <cstdint>

#include "host/ui/tty/tty_grid.h"
#include "host/xol/env_screen.h"

// The character to show in a UTF-8 terminal.
uint32_t tty_unicode(const tty_cell& cell);
// The character to show in a terminal without UTF-8: ASCII, or 0 for line art, shades and
// the close box, which curses' line drawing set shows.
char tty_ascii(const tty_cell& cell);

// The nearest of a terminal's 8 or 16 standard colours.
int tty_terminal_colour(const env_rgb& c, int colours);
// Whether a colour reads as paper (light) rather than ink in black and white.
bool tty_light(const env_rgb& c);
