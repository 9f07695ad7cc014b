// The lines the show commands print.
#pragma once

#include <string>
#include <vector>

#include "host/ui/headless/tool_view.h"
#include "host/xol/env_core.h"

// calc display="TEXT" memory=on|off, leading blanks of the display removed.
std::string headless_show_calc(const headless_calc_view& v);
// clock hour="12" minute="05" ampm="pm" month=" 3" day=" 7" year="99" mode=time|alarm
// alarm=on|off
std::string headless_show_clock(const headless_clock_view& v);
// Twelve lines, line 0 at the top: line K "TEXT" selected|-; then
// buttons add=enabled|disabled delete=enabled|disabled
std::string headless_show_spooler(const headless_spool_view& v);
// One line per open window, top first: window HANDLE "TITLE" X Y W H (the outer rectangle).
std::string headless_show_windows(const std::vector<env_window_info>& windows);
