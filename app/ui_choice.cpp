/*
 * Tries the window first and the terminal second, keeping the window's error so that a later
 * failure can report both.
 */
#include "app/ui_choice.h"

#include <unistd.h>

#include "host/ui/sdl/sdl_frontend.h"
#include "host/ui/tty/tty_frontend.h"

std::unique_ptr<env_frontend> app_open_frontend(app_ui ui, int scale, env_core& core,
                                                std::string& error) {
  std::string sdl_error;
  if (ui == app_ui::sdl || (ui == app_ui::automatic && sdl_display_named())) {
    sdl_settings settings;
    settings.scale = scale;
    std::unique_ptr<sdl_frontend> sdl =
        sdl_frontend::open(core.screen().width(), core.screen().height(), settings, sdl_error);
    if (sdl) return sdl;
    // A window asked for by name never falls back to the terminal; automatic goes on with
    // sdl_error kept.
    if (ui == app_ui::sdl) {
      error = sdl_error;
      return nullptr;
    }
  }
  if (ui == app_ui::tty || (ui == app_ui::automatic && isatty(STDIN_FILENO))) {
    std::unique_ptr<tty_frontend> tty = tty_frontend::open(core, error);
    if (tty) return tty;
    if (!sdl_error.empty()) error = sdl_error + "; " + error;
    return nullptr;
  }
  // Only automatic gets here, with standard input not a terminal; an empty sdl_error means that no
  // window was tried.
  error = sdl_error.empty() ? "there is no display to open a window on (DISPLAY is not set)"
                            : sdl_error;
  error +=
      ", and standard input is not a terminal; run desktrio on a desktop or in a terminal, "
      "or give it a script: desktrio --script FILE";
  return nullptr;
}
