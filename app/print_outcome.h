// Whether the accessory took the print request it is answering, for the print socket.
//
// Message 101 carries no result, so the program compares the length of the print queue when
// the event wait hands the accessory a message 100 with its length as the reply leaves. The
// shell handles a message 100 in full, reply included, within the pass that took it, and in
// that pass nothing removes an entry (printing runs only on passes with the timer alone, and
// clicks are handled after the message); the spooler only appends. So the queue grew exactly
// when the request was taken, whatever names the queue holds.
#pragma once

#include <cstdint>

class env_core;

// Watches the event waits of the window environment's trap that hand over message 100, from
// now on: every call but the quiet idle pass of printing, which hands over nothing.
void print_outcome_watch(env_core& core);

// On the accessory's thread, as message 101 leaves: the request it answers was queued.
bool print_outcome_queued();

// The calls of the trap that were not the idle pass of printing (an event wait answered with
// the timer alone): the queue changes only on those, or when a print step ends a copy or a
// file.
extern uint32_t print_outcome_busy_traps;
