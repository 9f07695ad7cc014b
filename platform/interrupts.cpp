/*
 * Holds the table of interrupt handlers, every entry null at start.
 */
#include "platform/interrupts.h"

int_handler int_vectors[256];

void int_disable() {}
void int_enable() {}
