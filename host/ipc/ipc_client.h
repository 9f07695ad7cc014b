// The programs' end of the print socket, and desktrio-print itself.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "host/ipc/ipc_protocol.h"

class ipc_client {
 public:
  ipc_client() = default;
  ~ipc_client();
  ipc_client(const ipc_client&) = delete;
  ipc_client& operator=(const ipc_client&) = delete;

  // Connects to the socket in dir, once the directory has proved private and ours and the
  // process listening there runs as us. False with a one-line reason.
  bool connect(const std::string& dir, std::string* error);
  // Sends one request and waits up to timeout_ms for its answer; with `waiting`, calls it
  // once timeout_ms has passed without one and then waits as long as desktrio keeps the
  // connection.
  bool ask(const ipc_request& request, ipc_answer* answer, int timeout_ms, std::string* error,
           const std::function<void()>& waiting = nullptr);

 private:
  int fd_ = -1;
  std::string in_;
};

// desktrio-print FILE... [--copies N] [--delete]: 0 when every file was queued, 1 when one
// could not be (nothing is queued unless every file can be named), 2 for a bad command line.
// dir empty: ipc_runtime_dir(). desktrio itself answers where a file lies within timeout_ms;
// the spooler takes a file when the accessory comes round to it, which an open dialog puts
// off: after wait_note_ms without its answer desktrio-print says it waits, and waits on.
int ipc_print_main(int argc, char** argv, FILE* out, FILE* err, const std::string& dir = "",
                   int timeout_ms = 60000, int wait_note_ms = 5000);
