// Where the desktop's parts lie on the screen: the menu bar along the top, the desk below it,
// and a window's title bar.
#pragma once

#include <cstdint>

#include "host/xol/env_geometry.h"
#include "host/xol/env_screen.h"

constexpr int env_menu_bar_h = 20;
constexpr int env_title_h = 20;  // a window's title bar, its top border included

// The desk: the screen below the menu bar, where windows and the desktop pattern lie.
inline env_rect env_desk_area(const env_screen& screen) {
  return {0, env_menu_bar_h, screen.width(), screen.height() - env_menu_bar_h};
}

// The pixel the desktop shows at x, y, its dots on white; past the screen's edges it is what
// the desktop would show there, so that a front end's border round the screen goes on with it.
uint8_t env_desktop_pixel(const env_screen& screen, int x, int y);

// A window of this kind has a title bar when it has a title, a close box or can be moved.
bool env_has_title_bar(int16_t kind);
