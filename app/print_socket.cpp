/*
 * Carries print requests from the socket server into the window environment as messages, and gives
 * the server callbacks for translating paths and checking the queue. The callbacks capture dos by
 * reference, so dos must outlive the returned server.
 */
#include "app/print_socket.h"

#include <cstdio>

#include "app/inspector.h"

void app_ipc_env::post(std::function<void()> work) {
  core_.post([w = std::move(work)](env_core&) { w(); });
}

int16_t app_ipc_env::register_app(std::function<void(const int16_t* words)> receiver) {
  int16_t id = core_.register_app("desktrio-print",
                                  [r = std::move(receiver)](const env_message& m) { r(m.data()); });
  // Zero and negative ids both become -1, which leaves the caller one failure value to test.
  return id > 0 ? id : -1;
}

void app_ipc_env::unregister_app(int16_t id) { core_.unregister_app(id); }

bool app_ipc_env::post_print(int16_t from, const std::string& dos_name, uint16_t copies,
                             int16_t delete_after) {
  // The count keeps its 16 bits but travels signed: 40000 copies go out as -25536, so a reader
  // must cast back to uint16_t.
  env_message m{env_msg_print, from, 0, 0, 0, 0, static_cast<int16_t>(copies), delete_after};
  return core_.post_message(from, m, dos_name);
}

std::unique_ptr<ipc_server> app_start_print_socket(app_ipc_env& env, dos_host& dos) {
  ipc_server_options options;
  options.to_dos = [&dos](const std::string& linux_path) { return dos.linux_to_dos(linux_path); };
  options.dos_exists = [&dos](const std::string& dos_path) {
    return dos.dos_to_linux(dos_path).has_value();
  };
  options.was_queued = [](const std::string& dos_path) { return app_last_queued_is(dos_path); };
  auto server = std::make_unique<ipc_server>(env, options);
  std::string error;
  if (!server->start(&error)) {
    std::fprintf(stderr, "desktrio: other programs cannot print through this desktrio: %s\n",
                 error.c_str());
    return nullptr;
  }
  return server;
}
