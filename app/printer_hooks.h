// Printer 0 in the window environment's loop.
//
// The port's turn (idle delivery, retries of a busy or failed device) runs as an idle hook,
// and also when it falls due while the environment waits, so that the end of a print reaches
// the device within the port's idle time even when nothing else happens. The environment's
// timer-0 spin follows the bytes the port accepts: it rests only while printer 0 takes none.
#pragma once

#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"

void app_attach_printer(env_core& core, printer_port& port);
