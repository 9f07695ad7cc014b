// The shell's state, read by the tools.
#include "shell/shell.h"

int16_t ap_id;
int16_t screen_planes;
int16_t char_w, char_h;
int16_t desk_area[4];
int16_t calc_menu_id, clock_menu_id, spool_menu_id;
int16_t calc_wh, clock_wh, spool_wh;
int16_t top_wh;
