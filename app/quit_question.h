// What quitting would leave unprinted: the question asked before a person's quit, and the
// line said on standard error when desktrio ends with files still queued.
#pragma once

#include <string>
#include <vector>

#include "host/printer/printer_port.h"

// The DOS names of the files the spooler has yet to print, the one printing first, then
// `later`: files still to be queued (those of an earlier journal waiting for room).
std::vector<std::string> app_waiting_files(const std::vector<std::string>& later = {});

// The alert for the window environment's quit question ("[2][...][Quit|Cancel]", Cancel the
// default), or "" when quitting loses nothing: no file waits and printer 0 has delivered
// everything it took.
std::string app_quit_question(const printer_port& port, const std::vector<std::string>& later = {});

// "desktrio: not printed: C:\A.TXT, C:\B.TXT" and a newline, or "" when no file waits.
std::string app_unprinted_report(const std::vector<std::string>& later = {});
