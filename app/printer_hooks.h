// Printer 0 in the window environment's loop.
//
// The port's turn (idle delivery, retries of a busy or failed device) runs as an idle hook,
// and also when it falls due while the environment waits, so that the end of a print reaches
// the device within the port's idle time even when nothing else happens. The environment's
// timer-0 spin follows the bytes the port accepts: it rests only while printer 0 takes none.
//
// A file the spooler deletes once printed goes only when printer 0 has delivered every byte
// it took before the deletion: the OS holds the deletion until then (looking again on each
// turn, and every app_held_check_us while it waits for a print server), and at exit, after
// printer 0's last delivery, it does what it can and keeps the rest, saying so.
#pragma once

#include "host/dos/dos_host.h"
#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"

constexpr int64_t app_held_check_us = 50 * 1000;

void app_attach_printer(env_core& core, printer_port& port);
void app_hold_deletions(env_core& core, printer_port& port, dos_host& dos);
