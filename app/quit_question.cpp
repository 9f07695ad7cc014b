/*
 * Joins the spooler's queue and the files still to be queued into one list of names. The quit
 * alert and the closing report both start from that list, so they count the same files as waiting.
 */
#include "app/quit_question.h"

#include <cstring>

#include "spooler/spooler.h"

std::vector<std::string> app_waiting_files(const std::vector<std::string>& later) {
  std::vector<std::string> names;
  for (int k = 0; k < spool_count && k < spool_max; k++) {
    // A name may fill its slot with no terminator, so strnlen stops at the slot's size; an entry
    // with a null name is left out.
    const char* name = spool_queue.name[k];
    if (name != nullptr) names.emplace_back(name, strnlen(name, spool_slot_bytes));
  }
  names.insert(names.end(), later.begin(), later.end());
  return names;
}

std::string app_quit_question(const printer_port& port, const std::vector<std::string>& later) {
  size_t files = app_waiting_files(later).size();
  if (files == 1)
    return "[2][1 file is still waiting to print.|If you quit now, it is not printed.][Quit|"
           "Cancel]";
  if (files > 1)
    return "[2][" + std::to_string(files) +
           " files are still waiting to print.|If you quit now, they are not printed.][Quit|"
           "Cancel]";
  // Reached only when no file waits: bytes of files already gone from the queue may still be on
  // their way.
  if (port.pending() > 0 || port.device().undelivered() > 0)
    return "[2][Printer 0 has not yet delivered all|it was given. Quit all the same?][Quit|"
           "Cancel]";
  return {};
}

std::string app_unprinted_report(const std::vector<std::string>& later) {
  std::vector<std::string> names = app_waiting_files(later);
  if (names.empty()) return {};
  std::string line = "desktrio: not printed: ";
  for (size_t i = 0; i < names.size(); i++) line += (i > 0 ? ", " : "") + names[i];
  return line + "\n";
}
