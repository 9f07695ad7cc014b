// The print socket wired into desktrio: the server on the window environment's application
// registry and desktrio's drives for the names. Whether the accessory took a request or
// dropped it is the program's to tell (was_queued, asked on the accessory's thread as the
// reply leaves), since only the program reads the accessory's state. desktrio's main starts
// it after the drives exist and before the accessory runs; it stops with the returned object.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ipc/ipc_server.h"

class env_core;
class dos_host;

// The window environment as the print socket sees it.
class ipc_env_xol final : public ipc_env {
 public:
  explicit ipc_env_xol(env_core& core) : core_(core) {}
  void post(std::function<void()> work) override;
  int16_t register_app(std::function<void(const int16_t* words)> receiver) override;
  void unregister_app(int16_t id) override;
  bool post_print(int16_t from, const std::string& dos_name, uint16_t copies,
                  int16_t delete_after) override;

 private:
  env_core& core_;
};

class ipc_service {
 public:
  ipc_service(env_core& core, dos_host& dos, std::function<bool()> was_queued,
              std::string dir = "");
  ~ipc_service() { server_.stop(); }
  // False with a one-line reason; desktrio then runs without the socket.
  bool start(std::string* error) { return server_.start(error); }
  const std::string& socket_path() const { return server_.socket_path(); }

 private:
  ipc_env_xol env_;
  ipc_server server_;
};
