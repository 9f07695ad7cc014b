// The front end a person uses: a window when there is a display, the terminal when standard
// input is one, or the one --ui names.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "host/xol/env_core.h"
#include "host/xol/env_frontend.h"

// Opens the SDL or the terminal front end for the core (ui is sdl, tty or automatic). Null,
// with a line saying why, when none can be opened.
std::unique_ptr<env_frontend> app_open_frontend(app_ui ui, int scale, env_core& core,
                                                std::string& error);
