// The programs' end of the print socket, and desktrio-print itself.
#pragma once

#include <cstdio>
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
  // Sends one request and waits up to timeout_ms for its answer.
  bool ask(const ipc_request& request, ipc_answer* answer, int timeout_ms, std::string* error);

 private:
  int fd_ = -1;
  std::string in_;
};

// desktrio-print FILE... [--copies N] [--delete]: 0 when every file was queued, 1 when one
// could not be (nothing is queued unless every file can be named), 2 for a bad command line.
// dir empty: ipc_runtime_dir().
int ipc_print_main(int argc, char** argv, FILE* out, FILE* err, const std::string& dir = "",
                   int timeout_ms = 60000);
