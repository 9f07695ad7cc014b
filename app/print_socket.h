// Other programs printing through desktrio: the print socket's server over the window
// environment, its requests as message 100 from an application id of their own.
#pragma once

#include <memory>
#include <string>

#include "host/dos/dos_host.h"
#include "host/ipc/ipc_server.h"
#include "host/xol/env_core.h"

class app_ipc_env final : public ipc_env {
 public:
  explicit app_ipc_env(env_core& core) : core_(core) {}
  void post(std::function<void()> work) override;
  int16_t register_app(std::function<void(const int16_t* words)> receiver) override;
  void unregister_app(int16_t id) override;
  bool post_print(int16_t from, const std::string& dos_name, uint16_t copies,
                  int16_t delete_after) override;

 private:
  env_core& core_;
};

// Starts listening for other programs. A desktrio that cannot (another one listens already,
// the runtime directory is not private) still runs: it says why on standard error and
// returns null.
std::unique_ptr<ipc_server> app_start_print_socket(app_ipc_env& env, dos_host& dos);
