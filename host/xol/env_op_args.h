// An operation's view of the trap's parameter block, as the trap hands it to the part that
// answers the opcode.
#pragma once

#include <cstdint>

// in and out are the caller's int_in and int_out themselves when the control row counts them
// whole (as the event wait does), else the trap's own copies, so that words not given read
// as 0 and results beyond the count go nowhere. Every result word starts at 0.
struct env_op_args {
  const int16_t* in = nullptr;  // 16 words
  int16_t* out = nullptr;       // 7 words
  void* addr[4]{};
  int16_t* global = nullptr;
  int16_t in_copy[16];
  int16_t out_copy[7];
};
