// desktrio-print: queues files on the Print Spooler of the running desktrio.
#include <cstdio>

#include "host/ipc/ipc_client.h"

int main(int argc, char** argv) { return ipc_print_main(argc, argv, stdout, stderr); }
