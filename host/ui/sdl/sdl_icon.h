// desktrio's icon: the calculator's '=', the clock face and the bell of the system font on a
// white band across a dark blue square. The window shows it, and the build writes it as the
// PNG files launchers show (sdl_icon_png), so that both are the same picture.
#pragma once

#include "host/xol/env_png.h"

// The icon's side in pixels at scale 1.
constexpr int sdl_icon_size = 32;

// The icon with each pixel repeated as a scale x scale square (scale 1 and up).
env_image sdl_icon(int scale = 1);
