// A small host of the tests' own for the spooler: files in memory behind interrupt 21h, a
// printer behind 17h whose status a test scripts byte by byte, and a window environment
// behind 0xEF that hit-tests and places the spooler's tree, records what it is asked to do
// and answers the pointer, the rubber box and the file picker as the test says.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/abi/records.h"

namespace fake {

// ---- OS -------------------------------------------------------------------------------
extern std::map<std::string, std::string> files;  // DOS name -> contents
extern std::vector<std::string> deleted;          // names os_delete was given
extern int open_handles;                          // handles open right now
extern int opens;                                 // successful opens so far
extern uint8_t drive;                             // current drive, 0 = A
extern int failing_reads;                         // reads still to fail, with the carry set

// ---- Printer 0 ------------------------------------------------------------------------
extern std::string printed;
// Status answers for the next status queries (0x90 ready once the list is empty), and
// whether the next sends time out.
extern std::deque<uint8_t> status_script;
extern std::deque<bool> timeout_script;
// Called after every byte the printer takes, with the count taken so far.
extern std::function<void(size_t)> on_printed;

// ---- Window environment ---------------------------------------------------------------
struct sent_message {
  int16_t receiver;
  int16_t length;
  std::vector<int16_t> words;
};
extern std::vector<sent_message> sent;
struct state_change {
  int16_t object;
  uint16_t state;
};
extern std::vector<state_change> state_changes;
extern std::vector<std::string> alerts;
extern std::vector<std::string> pick_paths;  // the path the picker was opened with
// The picker's answer: it may change the path and the name; returns confirmed.
extern std::function<bool(char* path, char* name)> picker;
extern int16_t pointer_x, pointer_y, pointer_buttons, pointer_shift;
extern int16_t rubber_w, rubber_h;
extern std::vector<std::vector<int16_t>> rubber_calls;  // x, y, least w, least h

// Everything back to the start, the vectors installed and the printer vector saved.
void reset();
// Uninstalls the vectors.
void uninstall();

// The screen rectangle of an object of the spooler's tree.
void screen_rect(int16_t object, int16_t* x, int16_t* y, int16_t* w, int16_t* h);

}  // namespace fake

// A fresh spooler over the fake host: the stored tree back as it was built into the
// program, the shell's words set (application 1, the given plane count, the window closed)
// and spl_build_tree run; the root placed at (16, 100) as an open window would put it.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { fake::uninstall(); }
  // The build again from the stored tree, with this many colour planes.
  void rebuild(int16_t planes);

  // Makes the file and queues it as message 100 would.
  void queue(const std::string& name, const std::string& contents, uint16_t copies = 1,
             int16_t delete_after = 0);
  // Queues a name without making a file.
  void queue_name(const std::string& name, uint16_t copies = 1, int16_t delete_after = 0);
  // Runs the shell's printing passes until the queue is empty; false when it is not empty
  // after the given number of passes.
  bool print_all(long passes = 1000000);
  // One printing pass as the shell makes it.
  void pass();
  // The queue's names in order, as the lines show them trimmed.
  std::vector<std::string> names() const;
  // The queue, its slots and the job's handles are all empty, as after every print.
  void expect_empty() const;
  // Clicks and positions in screen pixels.
  void line_centre(int16_t object, int16_t* x, int16_t* y) const;
};
