// The floor of printing: the accessory's own work for a print and nothing of the host's.
//
// The shell's own passes print a queued file, one spooler step a pass, each through the
// same gateway (xol_event_multi, whose trap here answers the timer and nothing else), every
// byte as the spooler hands it over (a status and a print through the saved printer vector,
// whose handler here only stores it and writes every 64 KiB), one pass per space of a tab,
// and the refills real (open, seek, read and close of the Linux file). What desktrio takes
// beyond this is the host's.
#pragma once

#include <cstdint>
#include <string>

struct floor_result {
  uint64_t bytes = 0;   // written to the output file
  uint64_t passes = 0;  // of the loop
};

// Prints the Linux file `path` as a text entry (tabs expanded, a closing form feed) into the
// file `out_path`, which is made anew. The interrupt vectors and the saved printer vector are
// the floor's while it runs and as they were afterwards.
floor_result floor_print(const std::string& path, const std::string& out_path);
